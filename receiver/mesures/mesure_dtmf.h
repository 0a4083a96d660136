// A precise pass over one DTMF burst's samples, run only when measures are asked for: each of the eight tones
// brought to baseband through three 10 ms moving averages (zeros on every multiple of 100 Hz, so a tone of
// the other group is far down); a key sounds where its strongest row and column tones hold half their plateau;
// each tone's frequency is the slope of its phase over the key's middle, its level the power there once the
// tone is brought to baseband again at the frequency found; tone and pause lengths are from the half-plateau
// crossings of the two tones, averaged.
#pragma once

#include <span>
#include <vector>

namespace recepteur::inline mesures {

struct TouchesDtmf {
    char touche = 0;
    double debut_s = 0, duree_ms = 0;
    double pause_ms = -1;  // to the next key; -1 after the last
    double freq_basse_hz = 0, freq_haute_hz = 0;
    double niveau_bas_dbfs = 0, niveau_haut_dbfs = 0;
};

// `x`: one channel, x[0] at `debut_x_s`; [debut_s, fin_s]: the burst as its detector placed it, searched
// `marge_s` beyond on each side.
std::vector<TouchesDtmf> mesurer_dtmf(std::span<const float> x, double freq_ech, double debut_x_s, double debut_s,
                                      double fin_s, double marge_s = 0.04);

}  // namespace recepteur::inline mesures
