#include "recepteur/commande/commande_recepteur.h"

#include "recepteur/sorties/sortie_recepteur.h"
#include "recepteur/textes/textes_recepteur.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <ostream>
#include <system_error>
#include <thread>

namespace recepteur::inline commande {

namespace {

namespace t = textes;
using json = nlohmann::ordered_json;

// One input told as it happens: its opening line, each burst when decided, its end.
struct EnDirect {
    EnDirect(const std::string& c, const OptionsCommande& o, const SortiesCommande& s)
        : chemin(c), options(o), sorties(s) {}
    const std::string& chemin;
    const OptionsCommande& options;
    const SortiesCommande& sorties;
    bool flux = false;
    std::chrono::system_clock::time_point debut;
    int numero = 0;
    int numero_alerte = 0;
    std::vector<Alerte> sans_salve;  // alerts told whose burst has not come yet
    bool correcte = false;           // a burst passed its check (as reussi() says of the bursts kept)
    bool ecrit = true;               // every write so far went through

    // The wall-clock time of an offset into the input.
    std::chrono::system_clock::time_point heure_de(double secondes) const {
        return debut +
               std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(secondes));
    }

    void ecrire(const std::string& texte) {
        if (ecrit && sorties.ecrire && !sorties.ecrire(texte)) ecrit = false;
    }

    void ouverte(int freq_ech, int canaux, bool en_flux) {
        debut = std::chrono::system_clock::now();
        flux = en_flux;
        if (options.forme == Forme::texte && flux) {
            ResultatRecepteur r;
            r.freq_ech = freq_ech;
            r.canaux = canaux;
            ecrire(nom_fichier(chemin) + " : " + debit_canaux(r) + '\n');
        }
    }

    void salve(const Salve& s) {
        ++numero;
        correcte = correcte || s.controle_ok;
        // The call's JSON only where it goes: a log, a hook, JSON Lines.
        if (sorties.appel || options.forme == Forme::jsonl) {
            json appel = ligne_appel(chemin, heure_de(s.debut_s), s);
            if (const auto a = alerte_de(s)) appel["alerte_debut_s"] = arrondi(a->debut_s, 6);
            // Logged before it is shown: a call seen on the output is already in the log.
            if (sorties.appel) sorties.appel(appel);
            if (options.forme == Forme::jsonl) ecrire(ligne(appel));
        }
        if (options.forme == Forme::texte && flux) ecrire(texte_salve(numero, s));
    }

    // In a stream the alert is told as it ends, before the burst it announces; in JSON Lines, any input.
    void alerte(const Alerte& a) {
        ++numero_alerte;
        if (options.forme == Forme::texte && flux) ecrire(ligne_alerte(numero_alerte, a, false));
        if (options.forme != Forme::jsonl) return;
        json j;
        j["fichier"] = chemin;
        j["heure"] = heure_iso(heure_de(a.debut_s));
        j["alerte"] = alerte_en_json(a);
        ecrire(ligne(j));
        sans_salve.push_back(a);
    }

    // The alert told before `s` that announces it, as lier_alertes links them; it is then no longer waiting.
    std::optional<Alerte> alerte_de(const Salve& s) {
        const std::vector<Salve> seule{s};
        std::vector<Alerte> liees = sans_salve;
        lier_alertes(liees, seule);
        for (std::size_t k = 0; k < liees.size(); ++k)
            if (liees[k].salve == 0) {
                sans_salve.erase(sans_salve.begin() + static_cast<std::ptrdiff_t>(k));
                return liees[k];
            }
        // Those a minute older than this burst will announce none (a burst on another channel may be decided
        // before the one a recent alert announces, so only the old are dropped).
        std::erase_if(sans_salve, [&](const Alerte& a) { return a.debut_s + a.duree_s + 60 < s.debut_s; });
        return std::nullopt;
    }

    void signaler(const std::string& raison) {
        if (sorties.signaler) sorties.signaler(ligne_erreur(chemin, raison));
    }

    void fin(const ResultatRecepteur& r) {
        if (sorties.fin_entree) sorties.fin_entree();
        if (options.forme == Forme::json) {
            ecrire(ligne(en_json(chemin, r)));
            return;
        }
        if (r.freq_ech == 0) {
            if (r.erreur) signaler(*r.erreur);
            return;
        }
        if (options.forme == Forme::texte)
            ecrire(flux ? nom_fichier(chemin) + " : " + duree_salves(r, static_cast<std::size_t>(numero)) + '\n'
                        : texte_fichier(chemin, r));
        if (r.erreur) signaler(*r.erreur);
    }

    bool continuer() const { return ecrit && (!sorties.continuer || sorties.continuer()); }
};

// One file: true when it gave a burst that passed its check and its results were written.
bool recevoir_fichier(const std::string& chemin, const OptionsCommande& options, const SortiesCommande& sorties,
                      bool& ecrit, bool* sans_memoire = nullptr) {
    EnDirect d(chemin, options, sorties);
    Observateur o;
    o.salve = [&](const Salve& s) { d.salve(s); };
    o.alerte = [&](const Alerte& a) { d.alerte(a); };
    o.bloc = [&](const float*, std::size_t, int, std::int64_t) { return d.continuer(); };
    if (sorties.progression)
        o.progression = [&](std::int64_t lues, std::int64_t total) { sorties.progression(chemin, lues, total); };
    OptionsReception reception;
    reception.brut = options.brut ? &*options.brut : nullptr;
    reception.garder_salves =
        options.forme == Forme::json || (options.forme == Forme::texte && !entree_en_flux(chemin));
    reception.ouverte = [&](int fe, int canaux, bool flux) { d.ouverte(fe, canaux, flux); };
    reception.fils = options.fils;
    ResultatRecepteur r;
    bool bon = false;
    try {
        r = recevoir_chemin(chemin, o, reception);
        bon = !r.erreur && d.correcte;
    } catch (const std::bad_alloc&) {
        r = ResultatRecepteur{};
        r.erreur = t::memoire_insuffisante;
        if (sans_memoire) *sans_memoire = true;
    }
    d.fin(r);
    ecrit = d.ecrit;
    return bon;
}

int commande_en_serie(const std::vector<std::string>& fichiers, const OptionsCommande& options,
                      const SortiesCommande& sorties);
struct Recit;
int raconter_en_ordre(const std::vector<std::string>& fichiers, const OptionsCommande& une,
                      const SortiesCommande& sorties, std::vector<Recit>& recits, const std::vector<bool>& en_flux,
                      std::mutex& m, std::condition_variable& change, std::size_t& racontes);

// What one file's run told its outputs, kept to be told again in the list's order. Progress keeps only its
// latest step.
struct Recit {
    struct Pas {
        enum class Quoi { ecrire, signaler, progression, fin_entree, appel } quoi;
        std::string texte;
        json appel;
        std::int64_t lues = 0, total = 0;
    };
    std::vector<Pas> pas;
    bool bon = false;
    bool pret = false;
    bool sans_memoire = false;  // its memory ran out beside the others: read again alone
    std::exception_ptr erreur;  // thrown by its run, thrown again in its turn

    SortiesCommande sorties(const SortiesCommande& vraies, const std::atomic<bool>& arret) {
        using Q = Pas::Quoi;
        SortiesCommande s;
        s.ecrire = [this](const std::string& t) {
            pas.push_back({Q::ecrire, t, {}});
            return true;
        };
        s.signaler = [this](const std::string& t) { pas.push_back({Q::signaler, t, {}}); };
        if (vraies.progression)
            s.progression = [this](const std::string&, std::int64_t lues, std::int64_t total) {
                if (pas.empty() || pas.back().quoi != Q::progression) pas.push_back({Q::progression, {}, {}});
                pas.back().lues = lues;
                pas.back().total = total;
            };
        s.fin_entree = [this] { pas.push_back({Q::fin_entree, {}, {}}); };
        if (vraies.appel) s.appel = [this](const json& a) { pas.push_back({Q::appel, {}, a}); };
        s.continuer = [&vraies, &arret] { return !arret && (!vraies.continuer || vraies.continuer()); };
        return s;
    }

    // False when a write failed.
    bool raconter(const SortiesCommande& vraies, const std::string& chemin) const {
        for (const auto& p : pas) switch (p.quoi) {
            case Pas::Quoi::ecrire:
                if (vraies.ecrire && !vraies.ecrire(p.texte)) return false;
                break;
            case Pas::Quoi::signaler:
                if (vraies.signaler) vraies.signaler(p.texte);
                break;
            case Pas::Quoi::progression:
                if (vraies.progression) vraies.progression(chemin, p.lues, p.total);
                break;
            case Pas::Quoi::fin_entree:
                if (vraies.fin_entree) vraies.fin_entree();
                break;
            case Pas::Quoi::appel:
                if (vraies.appel) vraies.appel(p.appel);
                break;
            }
        return true;
    }
};

// The files side by side on `fils` threads, each told in turn once it and those before it are done; a stream
// is read by the caller when its turn comes, as it happens. At most a few files run ahead of the one told.
int commande_en_parallele(const std::vector<std::string>& fichiers, const OptionsCommande& options,
                          const SortiesCommande& sorties) {
    OptionsCommande une = options;
    une.fils = 1;
    const std::size_t n = fichiers.size();
    const std::size_t avance = static_cast<std::size_t>(options.fils) * 2;
    std::vector<Recit> recits(n);
    std::vector<bool> en_flux(n);
    for (std::size_t i = 0; i < n; ++i) en_flux[i] = entree_en_flux(fichiers[i]);
    std::mutex m;
    std::condition_variable change;
    std::size_t suivant = 0, racontes = 0;
    std::atomic<bool> arret{false};
    auto travailler = [&] {
        for (;;) {
            std::size_t i;
            {
                std::unique_lock l(m);
                while (suivant < n && en_flux[suivant]) ++suivant;
                change.wait(l, [&] { return arret || suivant >= n || suivant < racontes + avance; });
                while (suivant < n && en_flux[suivant]) ++suivant;
                if (arret || suivant >= n) return;
                i = suivant++;
            }
            Recit& r = recits[i];
            const SortiesCommande s = r.sorties(sorties, arret);
            bool ecrit = true;
            bool sans_memoire = false;
            bool bon = false;
            try {
                bon = recevoir_fichier(fichiers[i], une, s, ecrit, &sans_memoire);
            } catch (const std::bad_alloc&) {
                sans_memoire = true;
            } catch (...) {
                r.erreur = std::current_exception();
            }
            std::lock_guard l(m);
            r.bon = bon;
            r.sans_memoire = sans_memoire;
            r.pret = true;
            change.notify_all();
        }
    };
    std::vector<std::thread> fils;
    try {
        for (int k = 0; k < options.fils; ++k) fils.emplace_back(travailler);
    } catch (const std::system_error&) {
    }
    if (fils.empty()) return commande_en_serie(fichiers, options, sorties);
    auto arreter = [&] {
        {
            std::lock_guard l(m);
            arret = true;
        }
        change.notify_all();
        for (auto& f : fils) f.join();
    };
    int statut = 0;
    try {
        statut = raconter_en_ordre(fichiers, une, sorties, recits, en_flux, m, change, racontes);
    } catch (...) {
        arreter();
        throw;
    }
    arreter();
    return statut;
}

// The caller's part of commande_en_parallele: each file told in its turn, a stream read then.
int raconter_en_ordre(const std::vector<std::string>& fichiers, const OptionsCommande& une,
                      const SortiesCommande& sorties, std::vector<Recit>& recits, const std::vector<bool>& en_flux,
                      std::mutex& m, std::condition_variable& change, std::size_t& racontes) {
    const std::size_t n = fichiers.size();
    int statut = 0;
    for (std::size_t i = 0; i < n; ++i) {
        bool bon = false, ecrit = true;
        bool seul = en_flux[i];
        if (!seul) {
            std::unique_lock l(m);
            change.wait(l, [&] { return recits[i].pret; });
            seul = recits[i].sans_memoire;
            if (recits[i].erreur) std::rethrow_exception(recits[i].erreur);
        }
        if (seul) {
            recits[i] = Recit{};
            bon = recevoir_fichier(fichiers[i], une, sorties, ecrit);
        } else {
            ecrit = recits[i].raconter(sorties, fichiers[i]);
            bon = recits[i].bon;
            recits[i] = Recit{};
            recits[i].pret = true;
        }
        {
            std::lock_guard l(m);
            racontes = i + 1;
        }
        change.notify_all();
        if (!bon) statut = 1;
        if (!ecrit) {
            statut = 1;
            break;
        }
        if (sorties.continuer && !sorties.continuer()) break;
    }
    return statut;
}

}  // namespace

int commande_recepteur(const std::vector<std::string>& fichiers, const OptionsCommande& options,
                       const SortiesCommande& sorties) {
    if (options.fils > 1 && fichiers.size() > 1) return commande_en_parallele(fichiers, options, sorties);
    return commande_en_serie(fichiers, options, sorties);
}

namespace {

int commande_en_serie(const std::vector<std::string>& fichiers, const OptionsCommande& options,
                      const SortiesCommande& sorties) {
    int statut = 0;
    for (const auto& chemin : fichiers) {
        bool ecrit = true;
        if (!recevoir_fichier(chemin, options, sorties, ecrit)) statut = 1;
        if (!ecrit) return 1;
        if (sorties.continuer && !sorties.continuer()) break;
    }
    return statut;
}

}  // namespace

int commande_recepteur(const std::vector<std::string>& fichiers, bool json, std::ostream& out) {
    OptionsCommande options;
    options.forme = json ? Forme::json : Forme::texte;
    SortiesCommande sorties;
    sorties.ecrire = [&](const std::string& s) { return static_cast<bool>(out << s << std::flush); };
    sorties.signaler = [&](const std::string& s) { out << s; };
    return commande_recepteur(fichiers, options, sorties);
}

bool recevoir_source(const std::string& nom, const SourceDirecte& source, const OptionsCommande& options,
                     const SortiesCommande& sorties, ResultatRecepteur& r) {
    EnDirect d(nom, options, sorties);
    r = ResultatRecepteur{};
    r.freq_ech = source.freq_ech;
    r.canaux = source.canaux;
    d.ouverte(source.freq_ech, source.canaux, true);
    FluxRecepteur detecteurs(
        source.freq_ech, source.canaux,
        [&](const Salve& s) {
            d.salve(s);
            if (options.forme == Forme::json) r.salves.push_back(s);
        },
        [&](const Alerte& a) {
            d.alerte(a);
            if (options.forme == Forme::json) r.alertes.push_back(a);
        });
    std::vector<float> bloc;
    while (d.continuer()) {
        const std::size_t n = source.lire(bloc);
        if (n == 0) break;
        detecteurs.pousser(bloc.data(), n);
        r.trames += static_cast<std::int64_t>(n);
    }
    detecteurs.terminer();
    lier_alertes(r.alertes, r.salves);
    d.fin(r);
    return d.ecrit;
}

}  // namespace recepteur::inline commande
