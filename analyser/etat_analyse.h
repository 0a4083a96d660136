// The state of one Analyse command, shared by its four steps: loading, the
// level-run tracker, character decoding and interpretation. One instance per
// analysis; the arrays go with it when the command ends.
#pragma once

#include "analyse.h"
#include "bloc.h"
#include "progression.h"

#include <array>
#include <cstdint>

namespace ostrevy {

struct EtatAnalyse {
    explicit EtatAnalyse(Progression& p) : progression(&p) {}

    Progression* progression;

    // Loading.
    std::int32_t freqech = 0;
    std::int32_t taille = 0;
    bool freqech_lue = false;
    bool taille_lue = false;
    Bloc Bufferout;        // taille raw samples
    Bloc bufferout_trans;  // taille levels, 0 or 255
    std::int32_t i = 0;    // the cursor into both arrays

    // Run tracker.
    std::uint8_t ch = 0;
    std::int32_t etat = 0;
    std::int32_t nombre_niveau = 0;
    std::int32_t nb_eta_m_ni = 0;
    std::int32_t nbech_1 = 0;
    std::int32_t nbech_0 = 0;
    std::int32_t nbech_bit = 0;

    // Character decoding.
    std::array<std::int32_t, 101> message_clip{};
    std::int32_t carac = 0;
    std::uint8_t code_asc = 0;
    std::int32_t nb_bit = 0;
    std::int32_t nb_bitlim = 0;
    std::int32_t facteur = 0;
    std::int32_t bit = 0;
    std::int32_t ech = 0;
    std::int32_t n = 0;

    // Interpretation.
    bool good = false;
    Libelles libelles;

    // One step of the cursor: the bar shows the cursor before it moves.
    void pas() {
        progression->fixer_position(i);
        ++i;
        ch = bufferout_trans[i];
        ++nombre_niveau;
    }
    // The data end: the cursor past taille - 3.
    bool fin_donnees() const { return i > taille - 3; }
    // A run that would begin here takes no step (it would read past the arrays).
    bool sans_pas() const { return i >= taille - 1; }
};

}  // namespace ostrevy
