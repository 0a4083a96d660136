// A burst's measures and their judgement against a standard's descriptor (faits/descripteurs.h): the standard
// the burst was detected in, or the one the user expects. Each measure is "conforme", "hors limite" (its value
// and its limit), or "non vérifié" where the limit is not known (or, for a level, where no calibration says
// what 0 dBFS is on the line); a limit the standard does not have gives no line. The burst's verdict is
// "hors limite" when any measure is, "conforme" when at least one is judged and none is out, else
// "non vérifié".
#pragma once

#include "recepteur/alerte/alerte.h"
#include "recepteur/mesures/mesure_dtmf.h"
#include "recepteur/mesures/mesure_fsk.h"
#include "recepteur/salve/salve.h"

#include "faits/descripteurs.h"

#include <optional>
#include <string>
#include <vector>

namespace recepteur::inline mesures {

// What 0 dBFS (a full-scale sine) measures on the line.
struct Calibrage {
    double valeur = 0;
    faits::Unite unite = faits::Unite::dbm;
};

// "3.14dBm", "-2 dBV", "+0.5 dbm"; nothing when unreadable.
std::optional<Calibrage> lire_calibrage(const std::string& texte);

struct OptionsMesures {
    std::optional<faits::Norme> norme_attendue;
    std::optional<Calibrage> calibrage;
};

// What the samples gave, before any judgement.
struct MesuresSignal {
    std::optional<MesuresFsk> fsk;
    std::vector<TouchesDtmf> touches;
    std::optional<TouchesDtmf> acquittement;  // the terminal's digit between an alert and its FSK burst
};

enum class Verdict { conforme, hors_limite, non_verifie };

// One measure and its judgement. `limite` holds no values when not checked.
struct Ligne {
    const char* cle;      // the JSON key of the value
    const char* libelle;  // French
    const char* unite;    // " Hz", " %", ...
    double valeur;
    int decimales;
    faits::Plage limite;
    Verdict verdict;
    const char* raison = nullptr;  // why not checked, when not the limit's own
};

struct Mesures {
    faits::Norme norme = faits::Norme::etsi;  // the standard judged against
    MesuresSignal signal;
    std::optional<Alerte> alerte;  // the alert that announced it
    std::optional<faits::Enchainement> enchainement;
    std::vector<Ligne> lignes;
    Verdict verdict = Verdict::non_verifie;
};

// The standard a burst was detected in.
faits::Norme norme_detectee(const Salve& s);

// The measures of `s` judged; `alerte`: the alert linked to it, if any.
Mesures juger(const Salve& s, const MesuresSignal& signal, const Alerte* alerte, const OptionsMesures& options);

}  // namespace recepteur::inline mesures
