#!/usr/bin/env bash
# Builds the Debian package with CPack from the build folder, into a folder of
# its own, and checks its files (dpkg-deb -c), its control fields (dpkg-deb
# -f) and a few of its files' contents against the tree.
#   contenu_du_paquet.sh DOSSIER_BUILD DOSSIER_SOURCES VERSION DOSSIER_MODULES
set -uo pipefail
build=$1 sources=$2 version=$3 modules=$4

dossier=$(mktemp -d)
trap 'rm -rf "$dossier"' EXIT
echecs=0
echec() { echo "ÉCHEC : $*" >&2; echecs=$((echecs + 1)); }

(cd "$build" && cpack --config CPackConfig.cmake -G DEB -B "$dossier/cpack") >"$dossier/cpack.log" 2>&1 ||
  { cat "$dossier/cpack.log" >&2; echo "ÉCHEC : cpack" >&2; exit 1; }
debs=("$dossier"/cpack/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "ÉCHEC : pas un seul .deb : ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "clip-outils_${version}-1_${arch}.deb" ] || echec "nom du paquet : $(basename "$deb")"

# Every file the package holds, and nothing else.
attendus=(
  usr/bin/ostrevy usr/bin/ostrevy-cli usr/bin/tavolin usr/bin/tavolin-cli
  usr/share/applications/ostrevy.desktop usr/share/applications/tavolin.desktop
  usr/share/applications/tavolin-normes.desktop usr/share/icons/hicolor/scalable/apps/tavolin-normes.svg
  usr/share/applications/ostrevy-recepteur.desktop usr/share/icons/hicolor/scalable/apps/ostrevy-recepteur.svg
  usr/share/applications/ostrevy-veille.desktop
  usr/share/bash-completion/completions/ostrevy-cli usr/share/bash-completion/completions/tavolin-cli
  usr/share/doc/clip-outils/changelog.Debian.gz usr/share/doc/clip-outils/copyright
  usr/share/man/man1/ostrevy-cli.1.gz usr/share/man/man1/ostrevy.1.gz
  usr/share/man/man1/tavolin-cli.1.gz usr/share/man/man1/tavolin.1.gz
  usr/share/icons/hicolor/scalable/apps/ostrevy.svg usr/share/icons/hicolor/scalable/apps/tavolin.svg
  "usr/$modules/libostrevy-appels.so"
)
for n in 16 32 48 64 128; do
  attendus+=("usr/share/icons/hicolor/${n}x${n}/apps/ostrevy.png" "usr/share/icons/hicolor/${n}x${n}/apps/tavolin.png"
            "usr/share/icons/hicolor/${n}x${n}/apps/tavolin-normes.png"
             "usr/share/icons/hicolor/${n}x${n}/apps/ostrevy-recepteur.png")
done
liste=$(dpkg-deb -c "$deb") || { echo "ÉCHEC : dpkg-deb -c" >&2; exit 1; }
obtenus=$(awk '$1 !~ /^d/ {sub(/^\.\//, "", $6); print $6}' <<<"$liste" | sort)
diff <(printf '%s\n' "${attendus[@]}" | sort) <(echo "$obtenus") >&2 || echec "fichiers du paquet (< attendu, > obtenu)"
# Owned by root, programs executable, the rest not.
awk '$2 != "root/root" {print "propriétaire : " $0}' <<<"$liste" | grep . >&2 && echec "propriétaires"
awk '$1 !~ /^d/ && $6 ~ /usr\/bin\// && $1 != "-rwxr-xr-x" {print}
     $1 !~ /^d/ && $6 !~ /usr\/bin\// && $1 != "-rw-r--r--" {print}' <<<"$liste" | grep . >&2 && echec "modes"

# Control fields.
champ() { dpkg-deb -f "$deb" "$1"; }
[ "$(champ Package)" = clip-outils ] || echec "Package : $(champ Package)"
[ "$(champ Version)" = "${version}-1" ] || echec "Version : $(champ Version)"
[ "$(champ Architecture)" = "$arch" ] || echec "Architecture : $(champ Architecture)"
[ "$(champ Section)" = comm ] || echec "Section : $(champ Section)"
[ "$(champ Priority)" = optional ] || echec "Priority : $(champ Priority)"
grep -qE '^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$' <<<"$(champ Maintainer)" || echec "Maintainer : $(champ Maintainer)"
champ Description | head -1 | grep -q 'CLIP' || echec "Description : $(champ Description | head -1)"
# Dependencies found in the binaries by dpkg-shlibdeps, with their versions; SDL2 and libasound, opened
# with dlopen, named by the package's rules.
depends=$(champ Depends)
for bib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libsdl2-2.0-0 libasound2 libfftw3-single3 \
           libmosquitto1; do
  grep -qF ", $bib (>= " <<<", $depends" || echec "Depends sans $bib : $depends"
done
# libphonenumber's package is named after the protobuf it was built with, without a version.
grep -qE ", libphonenumber8[-a-z0-9]*(,| \(|$)" <<<", $depends" || echec "Depends sans libphonenumber8 : $depends"
grep -q fonts-liberation2 <<<"$(champ Recommends)" || echec "Recommends : $(champ Recommends)"

# Contents: the files as the tree has them.
racine=$dossier/racine
dpkg-deb -x "$deb" "$racine" || { echo "ÉCHEC : dpkg-deb -x" >&2; exit 1; }
for page in tavolin ostrevy tavolin-cli ostrevy-cli; do
  gzip -dc "$racine/usr/share/man/man1/$page.1.gz" | cmp -s - "$sources/resources/man/$page.1" || echec "page $page.1"
done
for programme in tavolin tavolin-normes ostrevy ostrevy-recepteur; do
  cmp -s "$racine/usr/share/applications/$programme.desktop" "$sources/resources/$programme.desktop" ||
    echec "entrée de bureau $programme"
  for n in 16 32 48 64 128; do
    cmp -s "$racine/usr/share/icons/hicolor/${n}x${n}/apps/$programme.png" "$sources/resources/icones/$programme-$n.png" ||
      echec "icône $programme $n"
    # The PNG header's width and height.
    taille=$(od -An -tu1 -j16 -N8 "$racine/usr/share/icons/hicolor/${n}x${n}/apps/$programme.png" |
             awk '{print $3 * 256 + $4 "x" $7 * 256 + $8}')
    [ "$taille" = "${n}x${n}" ] || echec "icône $programme $n : $taille"
  done
done
desktop-file-validate "$racine"/usr/share/applications/*.desktop >&2 || echec "entrées de bureau non valides"
grep -qx 'Exec=tavolin --normes' "$racine/usr/share/applications/tavolin-normes.desktop" || echec "Exec du banc d'essai"
grep -qx 'Exec=ostrevy %f' "$racine/usr/share/applications/ostrevy.desktop" || echec "Exec d'Ostrevy"
grep -qx 'MimeType=audio/x-wav;audio/wav;audio/vnd.wave;' "$racine/usr/share/applications/ostrevy.desktop" ||
  echec "MimeType d'Ostrevy"
# A dock tells the four windows apart by the WM_CLASS each entry names.
for programme in tavolin tavolin-normes ostrevy ostrevy-recepteur; do
  grep -qx "StartupWMClass=$programme" "$racine/usr/share/applications/$programme.desktop" ||
    echec "StartupWMClass de $programme"
done
# The bench's menu description and its manual page name every standard it makes.
banc=$racine/usr/share/applications/tavolin-normes.desktop
page_tavolin=$(gzip -dc "$racine/usr/share/man/man1/tavolin.1.gz" | MANWIDTH=200 man -l - 2>/dev/null)
for norme in ETSI Bellcore BT ACLIP NTT DTMF TDD; do
  grep -q "^Comment=.*\b$norme\b" "$banc" || echec "le banc d'essai ne nomme pas $norme"
  grep -A3 -- '--normes' <<<"$page_tavolin" | grep -qw "$norme" || echec "tavolin.1 : --normes ne nomme pas $norme"
done
# The receiver window: every file named, the audio types libsndfile reads.
recepteur=$racine/usr/share/applications/ostrevy-recepteur.desktop
grep -qx 'Exec=ostrevy --recepteur %F' "$recepteur" || echec "Exec du récepteur"
grep -qx 'Icon=ostrevy-recepteur' "$recepteur" || echec "Icon du récepteur"
for type in audio/x-wav audio/flac audio/ogg audio/x-aiff; do
  grep -q "^MimeType=.*$type;" "$recepteur" || echec "MimeType du récepteur sans $type"
done
# The watcher: its own entry, the receiver's icon.
cmp -s "$racine/usr/share/applications/ostrevy-veille.desktop" "$sources/resources/ostrevy-veille.desktop" ||
  echec "entrée de bureau ostrevy-veille"
grep -qx 'Exec=ostrevy --veille' "$racine/usr/share/applications/ostrevy-veille.desktop" || echec "Exec de la veille"
head -1 "$racine/usr/share/doc/clip-outils/copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' || echec "copyright"
gzip -dc "$racine/usr/share/doc/clip-outils/changelog.Debian.gz" | head -1 | grep -q "^clip-outils (${version}-1) " ||
  echec "changelog.Debian"
# The programs are stripped, and the packaged tools run.
for p in tavolin ostrevy tavolin-cli ostrevy-cli; do
  file "$racine/usr/bin/$p" | grep -q ', stripped' || echec "$p non dépouillé"
done
for p in tavolin-cli ostrevy-cli; do
  [ "$("$racine/usr/bin/$p" --version)" = "$p $version" ] || echec "$p --version : $("$racine/usr/bin/$p" --version)"
done
# SDL is opened when sound is asked for, never linked.
for p in tavolin ostrevy tavolin-cli ostrevy-cli; do
  readelf -d "$racine/usr/bin/$p" | grep -E 'NEEDED.*(libSDL2|libasound)' >&2 && echec "$p lié à SDL2 ou libasound"
done

# The address book and MQTT are in the calls' module, which ostrevy-cli opens when their options are given:
# neither command-line tool links what it links, and the packaged ostrevy-cli finds it where it is installed.
for p in tavolin-cli ostrevy-cli; do
  readelf -d "$racine/usr/bin/$p" | grep -E 'NEEDED.*(libphonenumber|libprotobuf|libicu|libmosquitto|libsqlite3)' >&2 &&
    echec "$p lié aux bibliothèques du module des appels"
done
file "$racine/usr/$modules/libostrevy-appels.so" | grep -q 'shared object.*, stripped' || echec "module non dépouillé"
# A private module: no ldconfig run by maintainer scripts for it.
dpkg-deb -I "$deb" | grep -qE '^ +[0-9]+ bytes, +[0-9]+ lines +\*? *(postinst|postrm) ' && echec "scripts postinst/postrm"
"$racine/usr/bin/tavolin-cli" --norme etsi --numero 0612345678 -o "$dossier/appel.wav" || echec "tavolin-cli -o"
printf 'Jean Dupont,0612345678\n' >"$dossier/carnet.csv"
sortie=$("$racine/usr/bin/ostrevy-cli" --recepteur --carnet "$dossier/carnet.csv" "$dossier/appel.wav" 2>&1)
grep -qx '  nom dans le carnet : Jean Dupont' <<<"$sortie" || echec "ostrevy-cli --carnet : $sortie"

[ "$echecs" -eq 0 ] && echo "paquet $(basename "$deb") : correct"
exit $((echecs > 0))
