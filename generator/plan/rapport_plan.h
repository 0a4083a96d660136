// The report of a run, made from the plan and its log: each sending (sent, expected, what the device showed,
// passed or failed); each case (a step of the plan) judged by its rule (an FSK case: 10 trials without a
// failure, or 100 with at most one; an alert-signal case: 100 without, or 1000 with at most one); each group
// and the whole plan given one verdict; written as CSV and as one self-contained HTML page with the tables and
// the pass rate plotted against each swept parameter (level, SNR, frequency and bit-rate offsets, twist).
#pragma once

#include "journal_plan.h"
#include "plan_essai.h"

#include <string>
#include <vector>

namespace plan {

enum class Verdict { conforme, non_conforme, incomplet };

struct BilanCas {
    int etape = 0;  // from 1
    const Etape* definition = nullptr;
    int essais = 0;  // judged sendings
    int echecs = 0;
    int non_lus = 0;
    Verdict verdict = Verdict::incomplet;
};

struct BilanGroupe {
    std::string nom;
    std::vector<int> cas;  // indexes into Rapport::cas
    Verdict verdict = Verdict::incomplet;
};

// One point of a curve: a value of the parameter and the pass rate of the sendings made with it.
struct Point {
    double valeur = 0;
    int essais = 0, reussis = 0;
};
struct Courbe {
    std::string parametre;  // as shown, with its unit
    std::vector<Point> points;
};

struct Rapport {
    std::vector<Envoi> envois;
    std::vector<BilanCas> cas;
    std::vector<BilanGroupe> groupes;  // in the plan's order
    std::vector<Courbe> courbes;       // the parameters that take two values or more
    Verdict verdict = Verdict::incomplet;
};

// A case by its rule: conforme once met, non conforme once the planned trials can no longer meet it (too many
// failures, or too few trials planned), incomplet otherwise (trials still to send or to read).
Verdict juger_cas(Regle r, int essais, int echecs, int prevus);

Rapport faire_rapport(const Plan& p, std::vector<Envoi> envois);

const char* texte_verdict(Verdict v);
const char* texte_regle(Regle r);

// The sendings, one a row; and the cases, groups and verdict.
std::string csv_envois(const Rapport& r);
std::string csv_bilan(const Rapport& r);
std::string html_rapport(const Rapport& r, const std::string& titre);

}  // namespace plan
