// The French texts of the measures of each burst: the labels of the measures, the verdicts, the option
// --calibrage's refusal.
#pragma once

namespace recepteur::textes {

inline constexpr const char* mesures = "mesures";
inline constexpr const char* non_mesuree = "signal non mesuré : ses bords ou sa cadence sont introuvables";
inline constexpr const char* mesures_absentes = "mesures : signal hors de la mémoire du récepteur, non mesuré";
inline constexpr const char* conforme = "conforme";
inline constexpr const char* hors_limite = "hors limite";
inline constexpr const char* non_verifie = "non vérifié";
inline constexpr const char* limite = "limite ";
inline constexpr const char* a = " à ";
inline constexpr const char* au_moins = "au moins ";
inline constexpr const char* au_plus = "au plus ";
inline constexpr const char* sans_calibrage = "sans --calibrage";
inline constexpr const char* sans_texte = "aucun texte à l'appui";
inline constexpr const char* autre_modulation = "modulation d'une autre norme";
inline constexpr const char* sans_acquittement =
    "compté depuis le chiffre d'acquittement, qui n'a pas été entendu entre l'alerte et les données";

// Measures, as the text form names them.
inline constexpr const char* m_freq_marque = "fréquence de marque";
inline constexpr const char* m_freq_espace = "fréquence d'espace";
inline constexpr const char* m_ecart_marque = "écart de la marque";
inline constexpr const char* m_ecart_espace = "écart de l'espace";
inline constexpr const char* m_debit = "débit";
inline constexpr const char* m_ecart_debit = "écart du débit";
inline constexpr const char* m_niveau_marque = "niveau de la marque";
inline constexpr const char* m_niveau_espace = "niveau de l'espace";
inline constexpr const char* m_torsion = "torsion";
inline constexpr const char* m_rsb = "rapport signal/bruit";
inline constexpr const char* m_prise = "bits de prise de ligne";
inline constexpr const char* m_marque = "bits de marque";
inline constexpr const char* m_arrets_min = "bits d'arrêt, au moins";
inline constexpr const char* m_arrets_max = "bits d'arrêt, au plus";
inline constexpr const char* m_marque_finale = "marque finale";
inline constexpr const char* m_duree = "durée de la salve";
inline constexpr const char* m_prise_ms = "durée de la prise de ligne";
inline constexpr const char* m_marque_ms = "durée de la marque";
inline constexpr const char* m_alerte_donnees = "de la fin de l'alerte aux données";
inline constexpr const char* m_alerte_acquittement = "de la fin de l'alerte au chiffre d'acquittement";
inline constexpr const char* m_acquittement = "durée du chiffre d'acquittement";
inline constexpr const char* m_acquittement_chiffre = "chiffre d'acquittement attendu (1 oui, 0 non)";
inline constexpr const char* m_acquittement_donnees = "du chiffre d'acquittement aux données";
inline constexpr const char* acquittement = "acquittement ";
inline constexpr const char* m_alerte_duree = "durée de l'alerte";
inline constexpr const char* m_alerte_ecart_bas = "écart de la tonalité basse de l'alerte";
inline constexpr const char* m_alerte_ecart_haut = "écart de la tonalité haute de l'alerte";
inline constexpr const char* m_alerte_niveau_bas = "niveau de la tonalité basse de l'alerte";
inline constexpr const char* m_alerte_niveau_haut = "niveau de la tonalité haute de l'alerte";
inline constexpr const char* m_alerte_torsion = "torsion de l'alerte";
inline constexpr const char* m_touche_duree_min = "tonalité la plus courte";
inline constexpr const char* m_touche_pause_min = "pause la plus courte";
inline constexpr const char* m_touche_ecart_max = "plus grand écart de fréquence";
inline constexpr const char* m_touche_torsion_max = "plus grande torsion";
inline constexpr const char* m_touche_niveau_min = "niveau le plus bas";
inline constexpr const char* m_touche_niveau_max = "niveau le plus haut";
inline constexpr const char* m_modulation = "modulation";
inline constexpr const char* touche = "touche ";
inline constexpr const char* pause = "pause ";
inline constexpr const char* ms_unite = " ms";

// Table columns (CSV export).
inline constexpr const char* c_verdict = "Mesures";
inline constexpr const char* c_freq_marque = "Marque (Hz)";
inline constexpr const char* c_freq_espace = "Espace (Hz)";
inline constexpr const char* c_debit = "Débit (bit/s)";
inline constexpr const char* c_niveau_marque = "Niveau marque (dBFS)";
inline constexpr const char* c_niveau_espace = "Niveau espace (dBFS)";
inline constexpr const char* c_torsion = "Torsion (dB)";
inline constexpr const char* c_prise = "Bits de prise";
inline constexpr const char* c_marque = "Bits de marque";
inline constexpr const char* c_arrets_min = "Arrêts (min)";
inline constexpr const char* c_arrets_max = "Arrêts (max)";
inline constexpr const char* c_marque_finale = "Marque finale";
inline constexpr const char* c_duree = "Durée (ms)";
inline constexpr const char* c_alerte_donnees = "Alerte à données (ms)";
inline constexpr const char* c_tonalite_min = "Tonalité min (ms)";
inline constexpr const char* c_pause_min = "Pause min (ms)";

}  // namespace recepteur::textes
