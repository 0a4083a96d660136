#include "limites_plan.h"

#include "faits/alerte.h"

namespace plan {

namespace {

constexpr std::string_view fiche = "fiche d'un circuit récepteur de l'appelant, non vérifié dans la norme";
constexpr std::string_view sin227 = "SIN 227";
constexpr std::string_view alerte_gr30 = "GR-30, SIN 242";
constexpr double a = faits::faits_alerte.ecart_accepte_pct, tor = faits::faits_alerte.torsion_acceptee_db;

// dBV on 600 ohms as dBm.
constexpr double dbv(double v) { return v + 2.22; }

constexpr LimitePlan etsi[] = {
    {"écart des fréquences", "--ecart-freq", -1.5, 1.5, 0, false, Ecriture::tel_quel, false, "%", fiche},
    {"niveau (raccroché, -40 à -8 dBV)", "--niveau-dbm0", dbv(-40), dbv(-8), dbv(-24), false, Ecriture::tel_quel,
     false, "dBm", fiche},
    {"rapport signal/bruit", "--bruit", 20, 100, 100, true, Ecriture::tel_quel, false, "dB", fiche},
};

constexpr LimitePlan bellcore[] = {
    {"écart des fréquences", "--ecart-freq", -1, 1, 0, false, Ecriture::tel_quel, false, "%", fiche},
    {"écart du débit", "--ecart-debit", -1, 1, 0, false, Ecriture::tel_quel, false, "%", fiche},
    {"niveau (raccroché)", "--niveau-dbm0", -36.2, -4.2, -20.2, false, Ecriture::tel_quel, false, "dBm", fiche},
    {"rapport signal/bruit", "--bruit", 25, 100, 100, true, Ecriture::tel_quel, false, "dB", fiche},
    {"écart des tonalités de l'alerte (CAS)", "--ecart-alerte", -a, a, 0, false, Ecriture::tel_quel, true, "%",
     alerte_gr30},
    {"torsion de l'alerte (CAS)", "--torsion-alerte", -tor, tor, 0, false, Ecriture::tel_quel, true, "dB",
     alerte_gr30},
    {"niveau de l'alerte (CAS)", "--niveau-alerte", -32, -14, -23, false, Ecriture::dbm_en_dbfs, true, "dBm", fiche},
};

constexpr LimitePlan bt[] = {
    {"prise de ligne", "--prise", 96, 315, 300, false, Ecriture::tel_quel, false, "bits", sin227},
    {"marque", "--marque", 30, 80, 55, false, Ecriture::tel_quel, false, "bits", sin227},
    {"écart des tonalités de l'alerte (DT-AS)", "--ecart-alerte", -a, a, 0, false, Ecriture::tel_quel, true, "%",
     alerte_gr30},
    {"torsion de l'alerte (DT-AS)", "--torsion-alerte", -tor, tor, 0, false, Ecriture::tel_quel, true, "dB",
     alerte_gr30},
    {"durée de l'alerte (DT-AS)", "--duree-alerte", 88, 110, 100, false, Ecriture::tel_quel, true, "ms", sin227},
};

constexpr LimitesNorme normes[] = {
    {"etsi", "--date 01021230 --numero 0123456789 --nom 'DUPONT JEAN'", "", "", etsi, std::nullopt, "",
     "écart du débit, prise et marque, bits d'arrêt, torsion, niveau à refuser, délais de la séquence"},
    {"bellcore", "--date 01021230 --numero 5551234567 --nom 'SMITH JOHN'", "type2", "bellcore", bellcore, -48, fiche,
     "prise et marque, bits d'arrêt, torsion, délais de la séquence"},
    {"bt", "--date 01021230 --numero 01632960123 --nom 'BLOGGS JOE'", "bt", "etsi", bt, std::nullopt, "",
     "écart des fréquences et du débit, niveaux, rapport signal/bruit, bits d'arrêt (1 à 10 : le générateur "
     "n'en fait qu'un), torsion (6 dB : le générateur n'en fait pas), niveau à refuser"},
    {"ntt", "--numero 0312345678", "", "", {}, std::nullopt, "",
     "écart des fréquences et du débit, niveaux, rapport signal/bruit, marque, niveau à refuser"},
};

}  // namespace

std::span<const LimitesNorme> limites_plan() { return normes; }

}  // namespace plan
