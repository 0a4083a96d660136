#include "analyse.h"

#include "chargeur.h"
#include "decodeur.h"
#include "etat_analyse.h"
#include "interpretation.h"
#include "suivi_niveau.h"
#include "textes_ostrevy.h"

#include "platform/erreur.h"
#include "platform/textes.h"

#include <new>

namespace ostrevy {

namespace textes = plateforme::textes;

std::string legende_analyse(const std::string& chemin) {
    auto barre = chemin.find_last_of('/');
    return textes_ostrevy::legende_fichier + (barre == std::string::npos ? chemin : chemin.substr(barre + 1));
}

namespace {

// Everything after loading: synchronise, decode, interpret.
void analyser_echantillons(EtatAnalyse& a) {
    preparer_suivi(a);
    chercher_marque(a);
    if (a.fin_donnees()) throw plateforme::Erreur(textes_ostrevy::marque_introuvable);
    chercher_depart(a);
    if (a.fin_donnees()) throw plateforme::Erreur(textes_ostrevy::depart_introuvable);
    decoder_caracteres(a);
    afficher_resultat(a);
}

template <typename Source>
ResultatAnalyse analyser(const Source& source, Progression& progression) {
    EtatAnalyse a(progression);
    ResultatAnalyse r;
    try {
        charger_echantillons(a, source);
        analyser_echantillons(a);
    } catch (const plateforme::Erreur& e) {
        r.erreur = e.texte();
    } catch (const std::bad_alloc&) {
        r.erreur = textes::memoire_insuffisante;
    }
    if (a.freqech_lue) r.freqech = a.freqech;
    if (a.taille_lue) r.taille = a.taille;
    r.message_clip = a.message_clip;
    r.libelles = std::move(a.libelles);
    return r;
}

}  // namespace

ResultatAnalyse analyser_fichier(const std::string& chemin, Progression& progression) {
    return analyser(chemin, progression);
}

ResultatAnalyse analyser_entree_standard(Progression& progression) { return analyser(EntreeStandard{}, progression); }

ResultatAnalyse analyser_octets(std::span<const std::uint8_t> fichier, Progression& progression) {
    return analyser(fichier, progression);
}

}  // namespace ostrevy
