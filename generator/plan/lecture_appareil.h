// What the device under test showed, read three ways: typed by the tester (vu correct, vu faux, rien), or
// taken from lines the device or a command prints: voice-modem caller-ID lines (DATE =, TIME =, NMBR =,
// NAME =, RING) or the JSON objects of ostrevy-cli --recepteur; a reading of lines is compared with what the
// step expects, field by field.
#pragma once

#include "plan_essai.h"

#include "recepteur/salve/salve.h"

#include <string>
#include <string_view>
#include <vector>

namespace plan {

// What was seen on the display; inconnu when nobody said.
enum class Vu { correct, faux, rien, inconnu };

struct Lecture {
    Vu vu = Vu::inconnu;
    ChampsAffiches champs;    // what the lines said
    int sonneries = 0;        // RING lines
    bool conflit = false;     // one field said twice with two values
    std::string lignes;       // the lines read, as they came
    std::string note;         // the tester's
    std::string ecarts;       // the fields that differ, "NMBR : 0123456789 ≠ 0123456780"
};

// Adds the lines of `texte` (modem lines, JSON objects; other lines kept, not read) to the reading.
void ajouter_lignes(Lecture& l, std::string_view texte);

// Judges a reading of lines against the step: correct when it shows exactly the expected fields, rien when
// it shows none, faux otherwise (the differing fields in `ecarts`).
void juger(Lecture& l, const Etape& e);

// Whether the step passed: the expected fields seen correct, or nothing seen when nothing is expected.
// Nothing when nobody read the device.
std::optional<bool> reussi(const Etape& e, Vu vu);

// The modem lines that a burst decoded by the receiver shows, each ending with "\r\n" as modems end them.
std::string lignes_modem(const recepteur::Salve& s);
// The same from the fields.
std::string lignes_modem(const ChampsAffiches& c);

const char* texte_vu(Vu v);
// "DATE=0102 TIME=1230 NMBR=0123456789 NAME=DUPONT": the fields in one line.
std::string resume(const ChampsAffiches& c);

}  // namespace plan
