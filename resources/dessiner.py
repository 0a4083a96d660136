#!/usr/bin/env python3
"""Draws the logos and icons of Tavolin and Ostrevy as 4-bit (16-colour) BMP
files, and the icons again for the desktop menus: PNG at 32 pixels as the
bitmap is and at 16, PNG at 48, 64 and 128 pixels drawn larger and averaged down,
and an SVG of the same shapes. Run it from any folder; it writes beside
itself (the icons in icones/). Standard library only."""

import math
import os
import struct
import zlib

# The 16-colour system palette.
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
NOIR, BORDEAUX, VERT, OLIVE, MARINE, POURPRE, SARCELLE, ARGENT = range(8)
GRIS, ROUGE, CITRON, JAUNE, BLEU, FUCHSIA, CYAN, BLANC = range(8, 16)


class Toile:
    def __init__(self, largeur, hauteur, fond):
        self.l, self.h = largeur, hauteur
        self.px = [[fond] * largeur for _ in range(hauteur)]

    def point(self, x, y, c):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < self.l and 0 <= y < self.h:
            self.px[y][x] = c

    def rectangle(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.point(x, y, c)

    def cadre(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.point(x, y0, c)
            self.point(x, y1, c)
        for y in range(y0, y1 + 1):
            self.point(x0, y, c)
            self.point(x1, y, c)

    def trait(self, x0, y0, x1, y1, c, epaisseur=1):
        n = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        r = (epaisseur - 1) / 2
        for i in range(n + 1):
            t = i / n
            x, y = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
            if epaisseur == 1:
                self.point(x, y, c)
            else:
                self.disque(x, y, r, c)

    def disque(self, cx, cy, r, c):
        for y in range(int(cy - r - 1), int(cy + r + 2)):
            for x in range(int(cx - r - 1), int(cx + r + 2)):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r + 0.25:
                    self.point(x, y, c)

    def ellipse(self, cx, cy, rx, ry, c):
        for y in range(int(cy - ry - 1), int(cy + ry + 2)):
            for x in range(int(cx - rx - 1), int(cx + rx + 2)):
                if ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0:
                    self.point(x, y, c)

    def polygone(self, sommets, c):
        ys = [p[1] for p in sommets]
        for y in range(int(min(ys)), int(max(ys)) + 1):
            croisements = []
            n = len(sommets)
            for i in range(n):
                (xa, ya), (xb, yb) = sommets[i], sommets[(i + 1) % n]
                if (ya <= y + 0.5 < yb) or (yb <= y + 0.5 < ya):
                    croisements.append(xa + (y + 0.5 - ya) * (xb - xa) / (yb - ya))
            croisements.sort()
            for a, b in zip(croisements[::2], croisements[1::2]):
                for x in range(int(math.ceil(a - 0.5)), int(math.floor(b - 0.5)) + 1):
                    self.point(x, y, c)

    def arc(self, cx, cy, r, debut, fin, c, epaisseur=1):
        n = int(r * abs(fin - debut) * 2) + 2
        pts = [(cx + r * math.cos(debut + (fin - debut) * i / n),
                cy - r * math.sin(debut + (fin - debut) * i / n)) for i in range(n + 1)]
        for (xa, ya), (xb, yb) in zip(pts, pts[1:]):
            self.trait(xa, ya, xb, yb, c, epaisseur)

    def onde(self, x0, x1, cy, amplitude, periode, c, epaisseur=1, phase=0.0):
        prec = None
        for i in range(int((x1 - x0) * 4) + 1):
            x = x0 + i / 4
            y = cy - amplitude * math.sin(2 * math.pi * (x - x0) / periode + phase)
            if prec:
                self.trait(prec[0], prec[1], x, y, c, epaisseur)
            prec = (x, y)
        return prec


def ecrire_bmp(toile, chemin):
    ligne = ((toile.l + 1) // 2 + 3) // 4 * 4
    pixels = bytearray()
    for y in range(toile.h - 1, -1, -1):  # rows bottom-up
        rang = toile.px[y] + [0]
        octets = bytearray((rang[x] << 4) | rang[x + 1] for x in range(0, toile.l, 2))
        pixels += octets + bytes(ligne - len(octets))
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    debut = 14 + 40 + len(palette)
    entete = struct.pack("<2sIHHI", b"BM", debut + len(pixels), 0, 0, debut)
    info = struct.pack("<IiiHHIIiiII", 40, toile.l, toile.h, 1, 4, 0, len(pixels), 2835, 2835, 16, 16)
    with open(chemin, "wb") as f:
        f.write(entete + info + palette + pixels)


def ecrire_png(toile, chemin):
    ecrire_png_rvb([[PALETTE[i] for i in rang] for rang in toile.px], chemin)


def ecrire_png_rvb(rangs, chemin):
    brut = b"".join(b"\x00" + bytes(v for p in rang for v in p) for rang in rangs)

    def morceau(type_, donnees):
        return (struct.pack(">I", len(donnees)) + type_ + donnees +
                struct.pack(">I", zlib.crc32(type_ + donnees) & 0xFFFFFFFF))

    ihdr = struct.pack(">IIBBBBB", len(rangs[0]), len(rangs), 8, 2, 0, 0, 0)
    with open(chemin, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + morceau(b"IHDR", ihdr) +
                morceau(b"IDAT", zlib.compress(brut, 9)) + morceau(b"IEND", b""))


def combine(t, x, y, echelle, c):
    """A telephone handset, its top-left corner at x, y, about 22 x 12 at scale 1."""
    s = echelle
    t.trait(x + 4 * s, y + 3 * s, x + 18 * s, y + 3 * s, c, max(1, round(3 * s)))
    t.ellipse(x + 3.5 * s, y + 6 * s, 3.2 * s, 5 * s, c)
    t.ellipse(x + 18.5 * s, y + 6 * s, 3.2 * s, 5 * s, c)


def korba():
    """Two-tone wave over a navy band, with a handset at its left end."""
    t = Toile(133, 36, BLANC)
    t.rectangle(0, 0, 132, 35, MARINE)
    t.rectangle(2, 2, 130, 33, BLANC)
    t.rectangle(4, 4, 34, 31, MARINE)
    combine(t, 8, 12, 1.0, BLANC)
    # A mark tone, then a space tone, as the signal changes bits.
    # phase-continuous across the tone changes, like the signal itself.
    x, phase = 40, 0.0
    for periode, couleur, longueur in ((18, BLEU, 27), (12, ROUGE, 21), (18, BLEU, 18),
                                       (12, ROUGE, 18), (18, BLEU, 4)):
        t.onde(x, x + longueur, 18, 10, periode, couleur, 2, phase)
        phase += 2 * math.pi * longueur / periode
        x += longueur
    t.trait(40, 31, 129, 31, ARGENT)
    return t


def melvir():
    """A desk telephone sending waves."""
    t = Toile(117, 74, BLANC)
    t.cadre(0, 0, 116, 72, GRIS)  # the window shows 73 of the 74 rows
    # Body.
    t.polygone([(18, 66), (26, 36), (66, 36), (74, 66)], MARINE)
    t.rectangle(16, 64, 76, 68, MARINE)
    # Dial.
    t.disque(46, 52, 10, BLANC)
    t.disque(46, 52, 8, ARGENT)
    for k in range(10):
        a = math.pi * (0.35 + 1.6 * k / 9)
        t.disque(46 + 5.5 * math.cos(a), 52 - 5.5 * math.sin(a), 1.0, MARINE)
    t.disque(46, 52, 2, BLANC)
    # Handset on its cradle.
    t.rectangle(28, 31, 64, 35, MARINE)
    combine(t, 19, 14, 2.5, NOIR)
    # Waves leaving the handset.
    for r, c in ((12, ROUGE), (19, ROUGE), (26, BLEU)):
        t.arc(80, 30, r, -0.75, 0.75, c, 2)
    return t


def encadre(n, cadre, fond):
    """An n-pixel icon: a two-pixel (at 32) frame around its ground; the icon and its scale."""
    e = n / 32
    t = Toile(n, n, BLANC)
    t.rectangle(0, 0, n - 1, n - 1, cadre)
    b = round(2 * e)
    t.rectangle(b, b, n - 1 - b, n - 1 - b, fond)
    return t, e


def cellules(t, e, x0, y0, x1, y1, c):
    """The 32-pixel grid's cells x0..x1, y0..y1 on an icon of scale e, at least one pixel."""
    t.rectangle(round(x0 * e), round(y0 * e), max(round(x0 * e), round((x1 + 1) * e) - 1),
                max(round(y0 * e), round((y1 + 1) * e) - 1), c)


def icone_tavolin(n=32):
    """A handset over a red wave in a navy frame; n pixels square."""
    t, e = encadre(n, MARINE, BLANC)
    combine(t, 5 * e, 4 * e, e, MARINE)
    t.onde(4 * e, 28 * e, 22 * e, 4 * e, 8 * e, ROUGE, max(1, round(2 * e)))
    return t


def icone_tavolin_normes(n=32):
    """Tavolin's handset over two waves (several standards) in a teal frame."""
    t, e = encadre(n, SARCELLE, BLANC)
    combine(t, 5 * e, 3 * e, e, MARINE)
    t.onde(4 * e, 28 * e, 19 * e, 3 * e, 8 * e, ROUGE, max(1, round(2 * e)))
    t.onde(4 * e, 28 * e, 25 * e, 2 * e, 5 * e, SARCELLE, max(1, round(2 * e)))
    return t


def icone_ostrevy(n=32):
    """A green scope trace, a slow then a fast tone, on a black screen in a teal frame."""
    t, e = encadre(n, SARCELLE, NOIR)
    def carre(x0, y0, x1, y1):
        cellules(t, e, x0, y0, x1, y1, VERT)
    for x in range(4, 29, 6):
        for y in range(4, 29, 4 if n < 32 else 2):
            carre(x, y, x, y)
    carre(3, 16, 28, 16)
    if n < 32:
        # Too few pixels for a drawn line: one sample a column, joined as a scope joins them.
        prec = None
        for x in range(round(4 * e), round(28 * e) + 1):
            u = x / e  # the 32-pixel abscissa
            y = 16 - 7 * (math.sin(2 * math.pi * (u - 4) / 12) if u <= 16 else math.sin(2 * math.pi * (u - 16) / 8))
            y = round(y * e)
            if prec is None or abs(y - prec) <= 1:
                t.point(x, y, CITRON)
            else:  # the vertical run from next to the previous sample to this one
                pas = 1 if y > prec else -1
                for z in range(prec + pas, y + pas, pas):
                    t.point(x, z, CITRON)
            prec = y
        return t
    epaisseur = max(1, round(e))
    t.onde(4 * e, 16 * e, 16 * e, 7 * e, 12 * e, CITRON, epaisseur)
    t.onde(16 * e, 28 * e, 16 * e, 7 * e, 8 * e, CITRON, epaisseur, 2 * math.pi)
    return t


def icone_ostrevy_recepteur(n=32):
    """The receiver window: an overview of bursts above a spectrogram's two tones, on black in a purple frame."""
    t, e = encadre(n, POURPRE, NOIR)
    def bloc(x0, y0, x1, y1, c):
        cellules(t, e, x0, y0, x1, y1, c)
    # Overview: two bursts of the envelope and their markers.
    bloc(4, 11, 27, 11, VERT)
    for x0, x1 in ((6, 11), (18, 25)):
        bloc(x0, 7, x1, 15, VERT)
        bloc(x0 - 1, 4, x0 - 1, 16, ROUGE)
    # Spectrogram: the mark and space tones of a burst.
    for x in range(5, 27, 4):
        bloc(x, 21, x + 1, 22, JAUNE)
        bloc(x + 2, 26, x + 3, 27, JAUNE)
    bloc(4, 19, 27, 19, GRIS)
    return t


def svg_ostrevy_recepteur():
    """The shapes of icone_ostrevy_recepteur as vectors."""
    corps = [
        '<rect width="32" height="32" fill="%s"/>' % couleur(POURPRE),
        '<rect x="2" y="2" width="28" height="28" fill="%s"/>' % couleur(NOIR),
        '<rect x="4" y="11" width="24" height="1" fill="%s"/>' % couleur(VERT),
        '<rect x="4" y="19" width="24" height="1" fill="%s"/>' % couleur(GRIS),
    ]
    for x0, x1 in ((6, 11), (18, 25)):
        corps.append('<rect x="%d" y="7" width="%d" height="9" fill="%s"/>' % (x0, x1 - x0 + 1, couleur(VERT)))
        corps.append('<rect x="%d" y="4" width="1" height="13" fill="%s"/>' % (x0 - 1, couleur(ROUGE)))
    for x in range(5, 27, 4):
        corps.append('<rect x="%d" y="21" width="2" height="2" fill="%s"/>' % (x, couleur(JAUNE)))
        corps.append('<rect x="%d" y="26" width="2" height="2" fill="%s"/>' % (x + 2, couleur(JAUNE)))
    return svg(corps)


def reduire(dessin, n):
    """The icon drawn at a few times n pixels and averaged down to n: smooth edges."""
    k = max(1, 256 // n)
    grand = dessin(n * k)
    rangs = []
    for y in range(n):
        rang = []
        for x in range(n):
            somme = [0, 0, 0]
            for dy in range(k):
                for dx in range(k):
                    for c, v in enumerate(PALETTE[grand.px[y * k + dy][x * k + dx]]):
                        somme[c] += v
            rang.append(tuple((v + k * k // 2) // (k * k) for v in somme))
        rangs.append(rang)
    return rangs


def couleur(i):
    return "#%02x%02x%02x" % PALETTE[i]


def sinus(x0, x1, cy, amplitude, periode, phase=0.0):
    """Points of the wave that Toile.onde draws, in pixel-centre coordinates."""
    pts = []
    for i in range(int((x1 - x0) * 4) + 1):
        x = x0 + i / 4
        pts.append("%.2f,%.2f" % (x + 0.5, cy + 0.5 - amplitude * math.sin(2 * math.pi * (x - x0) / periode + phase)))
    return " ".join(pts)


def svg(corps):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">\n'
            + "".join("  " + ligne + "\n" for ligne in corps) + "</svg>\n")


def svg_tavolin():
    """The shapes of icone_tavolin as vectors."""
    return svg([
        '<rect width="32" height="32" fill="%s"/>' % couleur(MARINE),
        '<rect x="2" y="2" width="28" height="28" fill="%s"/>' % couleur(BLANC),
        '<path d="M9.5 7.5H23.5" stroke="%s" stroke-width="3" stroke-linecap="round"/>' % couleur(MARINE),
        '<ellipse cx="9" cy="10.5" rx="3.2" ry="5" fill="%s"/>' % couleur(MARINE),
        '<ellipse cx="24" cy="10.5" rx="3.2" ry="5" fill="%s"/>' % couleur(MARINE),
        '<polyline points="%s" fill="none" stroke="%s" stroke-width="2" stroke-linecap="round" '
        'stroke-linejoin="round"/>' % (sinus(4, 28, 22, 4, 8), couleur(ROUGE)),
    ])


def svg_tavolin_normes():
    """The shapes of icone_tavolin_normes as vectors."""
    return svg([
        '<rect width="32" height="32" fill="%s"/>' % couleur(SARCELLE),
        '<rect x="2" y="2" width="28" height="28" fill="%s"/>' % couleur(BLANC),
        '<path d="M9.5 6.5H23.5" stroke="%s" stroke-width="3" stroke-linecap="round"/>' % couleur(MARINE),
        '<ellipse cx="9" cy="9.5" rx="3.2" ry="5" fill="%s"/>' % couleur(MARINE),
        '<ellipse cx="24" cy="9.5" rx="3.2" ry="5" fill="%s"/>' % couleur(MARINE),
        '<polyline points="%s" fill="none" stroke="%s" stroke-width="2" stroke-linecap="round" '
        'stroke-linejoin="round"/>' % (sinus(4, 28, 19, 3, 8), couleur(ROUGE)),
        '<polyline points="%s" fill="none" stroke="%s" stroke-width="2" stroke-linecap="round" '
        'stroke-linejoin="round"/>' % (sinus(4, 28, 25, 2, 5), couleur(SARCELLE)),
    ])


def svg_ostrevy():
    """The shapes of icone_ostrevy as vectors."""
    points = "".join("M%d %dh1v1h-1z" % (x, y) for x in range(4, 29, 6) for y in range(4, 29, 2))
    return svg([
        '<rect width="32" height="32" fill="%s"/>' % couleur(SARCELLE),
        '<rect x="2" y="2" width="28" height="28" fill="%s"/>' % couleur(NOIR),
        '<path d="%s" fill="%s"/>' % (points, couleur(VERT)),
        '<rect x="3" y="16" width="26" height="1" fill="%s"/>' % couleur(VERT),
        '<polyline points="%s %s" fill="none" stroke="%s" stroke-width="1" stroke-linejoin="round"/>'
        % (sinus(4, 16, 16, 7, 12), sinus(16, 28, 16, 7, 8, 2 * math.pi), couleur(CITRON)),
    ])


TAILLES_ICONES = (16, 32, 48, 64, 128)


def main():
    ici = os.path.dirname(os.path.abspath(__file__))
    for nom, dessin in (("korba", korba), ("melvir", melvir),
                        ("tavolin", icone_tavolin), ("ostrevy", icone_ostrevy),
                        ("ostrevy-recepteur", icone_ostrevy_recepteur), ("tavolin-normes", icone_tavolin_normes)):
        ecrire_bmp(dessin(), os.path.join(ici, nom + ".bmp"))
    icones = os.path.join(ici, "icones")
    os.makedirs(icones, exist_ok=True)
    for nom, dessin, vecteurs in (("tavolin", icone_tavolin, svg_tavolin), ("ostrevy", icone_ostrevy, svg_ostrevy),
                                  ("ostrevy-recepteur", icone_ostrevy_recepteur, svg_ostrevy_recepteur),
                                  ("tavolin-normes", icone_tavolin_normes, svg_tavolin_normes)):
        for n in TAILLES_ICONES:
            chemin = os.path.join(icones, "%s-%d.png" % (nom, n))
            if n <= 32:
                ecrire_png(dessin(n), chemin)  # sharp pixels; at 32 those of the bitmap
            else:
                ecrire_png_rvb(reduire(dessin, n), chemin)
        with open(os.path.join(icones, nom + ".svg"), "w", encoding="utf-8") as f:
            f.write(vecteurs())


if __name__ == "__main__":
    main()
