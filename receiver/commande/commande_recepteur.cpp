#include "recepteur/commande/commande_recepteur.h"

#include "recepteur/mesures/releveur.h"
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
        : chemin(c), options(o), sorties(s) {
        if (o.forme != Forme::texte || o.mesures_texte) releveur.emplace(o.mesures);
    }
    const std::string& chemin;
    const OptionsCommande& options;
    const SortiesCommande& sorties;
    bool flux = false;
    std::chrono::system_clock::time_point debut;
    int freq_ech = 0;
    // Where a live input fell behind the wall clock (its writer stalled): from that offset on, the times are
    // later by that much. The oldest are folded into `debut` once nothing before them can still be decided.
    struct Recalage {
        double depuis_s;
        std::chrono::system_clock::duration decalage;
    };
    std::vector<Recalage> recalages;
    int numero = 0;
    int numero_alerte = 0;
    std::vector<Alerte> sans_salve;  // alerts told whose burst has not come yet
    bool correcte = false;           // a burst passed its check (as reussi() says of the bursts kept)
    bool ecrit = true;               // every write so far went through
    std::optional<Releveur> releveur;  // when the bursts are measured
    bool hors_limite = false;          // a burst had a measure out of its limits

    // The `mesures` member of a burst, null when its samples were no longer kept.
    json mesures_json(const Salve& s, const Alerte* a) {
        const auto m = releveur->mesures(s, a);
        if (!m) return json();
        hors_limite = hors_limite || m->verdict == mesures::Verdict::hors_limite;
        return mesures_en_json(*m);
    }

    std::string mesures_texte(const Salve& s, const Alerte* a) {
        const auto m = releveur->mesures(s, a);
        if (!m) return texte_sans_mesures();
        hors_limite = hors_limite || m->verdict == mesures::Verdict::hors_limite;
        return texte_mesures(*m);
    }

    // A file read whole in the text form, each burst's measures after its block.
    std::string texte_mesure(const ResultatRecepteur& r) {
        std::string t = nom_fichier(chemin) + " : " + debit_canaux(r) + ", " + duree_salves(r, r.salves.size()) + '\n';
        for (std::size_t k = 0; k < r.salves.size(); ++k)
            t += texte_salve(static_cast<int>(k) + 1, r.salves[k], interpreter(r.salves[k]), options.nom_carnet) +
                 mesures_texte(r.salves[k], alerte_de_salve(r.alertes, static_cast<int>(k)));
        int numero = 0;
        for (const auto& a : r.alertes) t += ligne_alerte(++numero, a, true);
        return t;
    }

    // The wall-clock time of an offset into the input.
    std::chrono::system_clock::time_point heure_de(double secondes) const {
        auto h = debut +
                 std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(secondes));
        for (const auto& r : recalages)
            if (secondes >= r.depuis_s) h += r.decalage;
        return h;
    }

    // After each block of a stream (`premiere`: its first frame, `trames` long): samples that come later than
    // the wall clock their offset gives, by more than a second, mean the input stalled. The times after it
    // follow the clock again, and the stall is told (text and JSON Lines).
    void recaler(std::int64_t premiere, std::size_t trames) {
        if (!flux || freq_ech <= 0) return;
        const double fin_s = double(premiere + static_cast<std::int64_t>(trames)) / freq_ech;
        const auto retard = std::chrono::system_clock::now() - heure_de(fin_s);
        if (retard < std::chrono::seconds(1)) return;
        const double depuis_s = double(premiere) / freq_ech;
        if (recalages.size() >= 8) {
            debut += recalages.front().decalage;
            recalages.erase(recalages.begin());
        }
        recalages.push_back({depuis_s, retard});
        const double retard_s = std::chrono::duration<double>(retard).count();
        if (options.forme == Forme::texte) ecrire(nom_fichier(chemin) + t::interruption + fixe(depuis_s, 3) + t::s +
                                                  t::interruption_retard + fixe(retard_s, 3) + t::s + '\n');
        if (options.forme == Forme::jsonl) {
            json j;
            j["fichier"] = chemin;
            j["heure"] = heure_iso(std::chrono::system_clock::now());
            j["interruption"] = {{"debut_s", arrondi(depuis_s, 6)}, {"retard_s", arrondi(retard_s, 3)}};
            ecrire(ligne(j));
        }
    }

    void ecrire(const std::string& texte) {
        if (ecrit && sorties.ecrire && !sorties.ecrire(texte)) ecrit = false;
    }

    void ouverte(int fe, int canaux, bool en_flux) {
        debut = std::chrono::system_clock::now();
        freq_ech = fe;
        if (releveur) releveur->ouverte(fe, canaux);
        flux = en_flux;
        if (options.forme == Forme::texte && flux) {
            ResultatRecepteur r;
            r.freq_ech = fe;
            r.canaux = canaux;
            ecrire(nom_fichier(chemin) + " : " + debit_canaux(r) + '\n');
        }
    }

    void salve(const Salve& s) {
        ++numero;
        correcte = correcte || s.controle_ok;
        std::optional<Alerte> a;
        if (releveur) {
            a = alerte_de(s);
            releveur->salve(s, a ? &*a : nullptr);
        }
        const bool en_texte = options.forme == Forme::texte && flux;
        // The call's JSON only where it goes: a log, a hook, JSON Lines.
        const bool en_json = sorties.appel || options.forme == Forme::jsonl;
        if (!en_texte && !en_json) return;
        const MessageRecu m = interpreter(s);
        if (en_json) {
            json appel = ligne_appel(chemin, heure_de(s.debut_s), s, m);
            if (!releveur) a = alerte_de(s);
            if (a) appel["alerte_debut_s"] = arrondi(a->debut_s, 6);
            avec_nom_carnet(appel, s, options.nom_carnet);
            if (releveur && (options.forme == Forme::jsonl || options.mesures_texte))
                appel["mesures"] = mesures_json(s, a ? &*a : nullptr);
            // Logged before it is shown: a call seen on the output is already in the log.
            if (sorties.appel) sorties.appel(appel);
            if (options.forme == Forme::jsonl) ecrire(ligne(appel));
        }
        if (en_texte)
            ecrire(texte_salve(numero, s, m, options.nom_carnet) +
                   (releveur ? mesures_texte(s, a ? &*a : nullptr) : std::string()));
    }

    // In a stream the alert is told as it ends, before the burst it announces; in JSON Lines, any input.
    void alerte(const Alerte& a) {
        ++numero_alerte;
        if (options.forme == Forme::texte && flux) ecrire(ligne_alerte(numero_alerte, a, false));
        if (releveur && options.forme != Forme::jsonl) sans_salve.push_back(a);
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
            json o = en_json(chemin, r);
            for (std::size_t k = 0; k < r.salves.size(); ++k) {
                avec_nom_carnet(o["salves"][k], r.salves[k], options.nom_carnet);
                if (releveur)
                    o["salves"][k]["mesures"] = mesures_json(r.salves[k], alerte_de_salve(r.alertes, static_cast<int>(k)));
            }
            ecrire(ligne(o));
            return;
        }
        if (r.freq_ech == 0) {
            if (r.erreur) signaler(*r.erreur);
            return;
        }
        if (options.forme == Forme::texte)
            ecrire(flux       ? nom_fichier(chemin) + " : " + duree_salves(r, static_cast<std::size_t>(numero)) + '\n'
                   : releveur ? texte_mesure(r)
                              : texte_fichier(chemin, r, options.nom_carnet));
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
    o.bloc = [&](const float* x, std::size_t n, int canaux, std::int64_t premiere) {
        d.recaler(premiere, n);
        if (d.releveur) d.releveur->bloc(x, n, canaux);
        return d.continuer();
    };
    o.echantillons_au_bloc = d.releveur.has_value();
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
    // The JSON and text forms judge their bursts as they write them, at the end.
    return bon && !(options.conformite && d.hors_limite);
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
        d.recaler(r.trames, n);
        if (d.releveur) d.releveur->bloc(bloc.data(), n, source.canaux);
        detecteurs.pousser(bloc.data(), n);
        r.trames += static_cast<std::int64_t>(n);
    }
    detecteurs.terminer();
    lier_alertes(r.alertes, r.salves);
    d.fin(r);
    return d.ecrit;
}

}  // namespace recepteur::inline commande
