#include "recepteur/noyau/chaine.h"

#include "recepteur/frontal/voie_frontale.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace recepteur::inline noyau {

namespace {

// One block in flight: its frames interleaved (for the observer or a read in turn) and each channel's own
// (`voies`), and what each channel decided in it.
struct Tranche {
    std::int64_t bloc = -1;  // the block held, -1: free
    std::int64_t premiere = 0;
    std::size_t trames = 0;
    std::unique_ptr<float[]> entrelace;
    std::vector<std::unique_ptr<float[]>> voies;
    std::vector<std::vector<Salve>> salves;
    std::vector<std::vector<Alerte>> alertes;
    std::size_t parts = 0;          // spans of frames read or taken apart by one thread; 0: not read yet
    std::size_t parts_donnees = 0;  // given out
    std::size_t parts_faites = 0;
    bool echec = false;         // a read by position failed or came short
    std::size_t a_decoder = 0;  // channels still to decode it
};

enum class Lecture {
    par_morceaux,  // each thread reads its spans by position on its own handle
    en_tour,       // one read at a time, on the reader's own handle
};

struct Tache {
    enum class Quoi { rien, lire, part, decoder } quoi = Quoi::rien;
    std::int64_t bloc = 0;
    std::size_t part = 0;
    std::size_t canal = 0;
    bool avec_lecture = false;  // the span is read by position before it is taken apart
};

struct Chaine {
    Chaine(LecteurAudio& lecteur, std::size_t bloc, std::size_t fils, const Observateur& obs, const RappelsChaine& r,
           std::optional<std::string>& e)
        : l(lecteur),
          o(obs),
          rappels(r),
          erreur(e),
          canaux(static_cast<std::size_t>(lecteur.info.channels)),
          trames_bloc(bloc),
          parts_max(std::min<std::size_t>(8, fils)),
          tranches(fils + 4),
          prochain(canaux, 0),
          pris(canaux, 0),
          copies(fils),
          brouillons(fils),
          brouillons_courts(fils),
          entrelace_voulu(obs.bloc && obs.echantillons_au_bloc) {
        voies.reserve(canaux);
        for (std::size_t c = 0; c < canaux; ++c) voies.emplace_back(lecteur.info.samplerate, static_cast<int>(c));
        for (auto& t : tranches) {
            t.voies.resize(canaux);
            t.salves.resize(canaux);
            t.alertes.resize(canaux);
        }
        if (lisible_par_morceaux(l)) {
            lecture = Lecture::par_morceaux;
            total = l.reste_fichier;
            blocs_par_morceaux =
                (total + static_cast<std::int64_t>(trames_bloc) - 1) / static_cast<std::int64_t>(trames_bloc);
        }
    }

    LecteurAudio& l;
    const Observateur& o;
    const RappelsChaine& rappels;
    std::optional<std::string>& erreur;
    const std::size_t canaux, trames_bloc, parts_max;
    std::vector<VoieFrontale> voies;
    std::vector<Tranche> tranches;
    std::vector<std::int64_t> prochain;                 // each channel's next block to decode
    std::vector<char> pris;                             // a thread is decoding the channel
    std::vector<std::unique_ptr<LecteurAudio>> copies;  // each thread's handle, for reads by position
    std::vector<std::vector<float>> brouillons;         // each thread's frames read, when not kept
    std::vector<std::vector<std::int16_t>> brouillons_courts;
    const bool entrelace_voulu;  // the observer reads each block's samples

    std::mutex m;
    std::condition_variable travail;  // new tasks, or the end
    Lecture lecture = Lecture::en_tour;
    std::int64_t total = 0, blocs_par_morceaux = 0;
    std::int64_t a_lire = 0;  // next block whose reading starts
    std::int64_t dit = 0;     // next block to tell
    bool en_lecture = false;  // a read in turn is under way
    std::size_t morceaux_en_vol = 0;
    bool echec_vu = false;      // a read by position failed: no further block read so
    std::int64_t fin = -1;      // the block where the input ended (or failed), -1 until then
    bool sans_suite = false;    // the observer stopped the reading
    bool en_recit = false;      // a thread is telling
    bool bloc_vu = false;       // block `dit` was shown to the observer
    std::int64_t decodees = 0;  // frames told
    bool arret = false;         // the telling reached the end (or an exception came): the threads stop
    std::exception_ptr exception;

    Tranche& tranche(std::int64_t bloc) { return tranches[static_cast<std::size_t>(bloc) % tranches.size()]; }

    std::size_t parts_de(std::size_t trames) const { return std::clamp<std::size_t>(trames / 512, 1, parts_max); }

    bool pret(std::int64_t bloc) {
        const Tranche& t = tranche(bloc);
        return t.bloc == bloc && t.parts > 0 && t.parts_faites == t.parts && !t.echec;
    }

    // ---- the threads' side (under m) ----

    // Memory only: its pages are touched by the threads that fill it, side by side. The interleaved frames
    // are kept for the observer, or for a read in turn.
    void allouer(Tranche& t) {
        if (!t.voies[0])
            for (auto& v : t.voies) v = std::make_unique_for_overwrite<float[]>(trames_bloc);
        if (!t.entrelace && (entrelace_voulu || lecture == Lecture::en_tour))
            t.entrelace = std::make_unique_for_overwrite<float[]>(trames_bloc * canaux);
    }

    Tache tache_de_lecture() {
        const auto fenetre = static_cast<std::int64_t>(tranches.size());
        for (std::int64_t j = dit; j < a_lire; ++j) {
            Tranche& t = tranche(j);
            if (t.bloc != j || t.parts_donnees >= t.parts) continue;
            const bool avec_lecture = lecture == Lecture::par_morceaux;
            if (avec_lecture) ++morceaux_en_vol;
            return {Tache::Quoi::part, j, t.parts_donnees++, 0, avec_lecture};
        }
        if (sans_suite || fin >= 0 || a_lire >= dit + fenetre) return {};
        if (lecture == Lecture::en_tour) {
            if (en_lecture || morceaux_en_vol > 0) return {};
            en_lecture = true;
            allouer(tranche(a_lire));
            tranche(a_lire).bloc = a_lire;
            tranche(a_lire).parts = 0;
            return {Tache::Quoi::lire, a_lire++, 0, 0, false};
        }
        if (echec_vu || a_lire >= blocs_par_morceaux) return {};
        Tranche& t = tranche(a_lire);
        allouer(t);
        t.bloc = a_lire;
        t.premiere = a_lire * static_cast<std::int64_t>(trames_bloc);
        t.trames = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(trames_bloc), total - t.premiere));
        t.parts = parts_de(t.trames);
        t.parts_donnees = 1;
        t.parts_faites = 0;
        t.echec = false;
        t.a_decoder = canaux;
        ++morceaux_en_vol;
        return {Tache::Quoi::part, a_lire++, 0, 0, true};
    }

    // The oldest block a channel can decode first, unless the reading lags behind the quickest channel.
    Tache choisir() {
        if (arret) return {};
        std::size_t meilleur = canaux;
        std::int64_t plus_vieux = std::numeric_limits<std::int64_t>::max(), plus_avance = 0;
        for (std::size_t c = 0; c < canaux; ++c) {
            plus_avance = std::max(plus_avance, prochain[c]);
            if (!pris[c] && prochain[c] < plus_vieux && pret(prochain[c])) {
                meilleur = c;
                plus_vieux = prochain[c];
            }
        }
        if (a_lire - plus_avance < 2 || meilleur == canaux)
            if (Tache t = tache_de_lecture(); t.quoi != Tache::Quoi::rien) return t;
        if (meilleur == canaux) return {};
        pris[meilleur] = 1;
        return {Tache::Quoi::decoder, prochain[meilleur], 0, meilleur, false};
    }

    // ---- the tasks (outside m) ----

    // Frames debut .. fin of x, interleaved, into each channel's samples (as float(x) * f, which for 16-bit
    // samples is lire_trames's own conversion).
    template <typename T>
    void separer(Tranche& t, const T* x, std::size_t debut, std::size_t fin_part, float f) {
        separer_voies(
            x, fin_part - debut, canaux, [&t, debut](std::size_t c) { return t.voies[c].get() + debut; }, f);
    }

    // A span of the block's frames, read by position on this thread's handle when asked (as they are, when
    // no one needs them interleaved), then taken apart.
    bool faire_part(const Tache& x, std::size_t fil) {
        Tranche& t = tranche(x.bloc);
        const std::size_t debut = t.trames * x.part / t.parts, fin_part = t.trames * (x.part + 1) / t.parts;
        const std::size_t n = fin_part - debut;
        if (!x.avec_lecture) {
            separer(t, t.entrelace.get() + debut * canaux, debut, fin_part, 1.0f);
            return true;
        }
        auto& copie = copies[fil];
        if (!copie) {
            copie = std::make_unique<LecteurAudio>();
            if (!ouvrir_copie(*copie, l)) {
                copie.reset();
                return false;
            }
        }
        if (!positionner(*copie, t.premiere + static_cast<std::int64_t>(debut))) return false;
        if (!t.entrelace && copie->pcm16) {
            auto& courts = brouillons_courts[fil];
            courts.resize(n * canaux);
            const auto lues = lire_trames_pcm16(*copie, courts.data(), n);
            if (!lues || *lues != n) return false;
            separer(t, courts.data(), debut, fin_part, 1.0f / 32768);
            return true;
        }
        float* dest = t.entrelace ? t.entrelace.get() + debut * canaux : nullptr;
        if (!dest) {
            brouillons[fil].resize(n * canaux);
            dest = brouillons[fil].data();
        }
        const auto lues = lire_trames(*copie, dest, n);
        if (!lues || *lues != n) return false;
        separer(t, dest, debut, fin_part, 1.0f);
        return true;
    }

    // The next block in turn: its frames, or 0 at the end or on an error.
    std::size_t lire_en_tour(Tranche& t) {
        const auto lues = lire_trames(l, t.entrelace.get(), trames_bloc);
        if (!lues) erreur = lues.raison();
        const std::size_t n = lues ? *lues : 0;
        t.trames = n;
        t.premiere = l.trames_lues - static_cast<std::int64_t>(n);
        return n;
    }

    void decoder(const Tache& x) {
        Tranche& t = tranche(x.bloc);
        VoieFrontale& v = voies[x.canal];
        v.pousser(t.voies[x.canal].get(), t.trames);
        t.salves[x.canal].swap(v.salves);
        t.alertes[x.canal].swap(v.alertes);
    }

    void finir(const Tache& x, bool reussi) {
        Tranche& t = tranche(x.bloc);
        switch (x.quoi) {
        case Tache::Quoi::rien: break;
        case Tache::Quoi::lire:
            en_lecture = false;
            if (t.trames == 0) {
                fin = x.bloc;
                t.bloc = -1;
            } else {
                t.parts = parts_de(t.trames);
                t.parts_donnees = t.parts_faites = 0;
                t.echec = false;
                t.a_decoder = canaux;
                travail.notify_all();
            }
            break;
        case Tache::Quoi::part:
            if (x.avec_lecture) --morceaux_en_vol;
            if (!reussi) t.echec = echec_vu = true;
            if (++t.parts_faites == t.parts && !t.echec) travail.notify_all();
            break;
        case Tache::Quoi::decoder:
            pris[x.canal] = 0;
            ++prochain[x.canal];
            --t.a_decoder;
            break;
        }
    }

    void travailler(std::size_t fil) {
        std::unique_lock verrou(m);
        for (;;) {
            const Tache x = choisir();
            if (x.quoi == Tache::Quoi::rien) {
                if (arret) return;
                travail.wait(verrou);
                continue;
            }
            verrou.unlock();
            bool reussi = true;
            try {
                switch (x.quoi) {
                case Tache::Quoi::rien: break;
                case Tache::Quoi::lire: lire_en_tour(tranche(x.bloc)); break;
                case Tache::Quoi::part: reussi = faire_part(x, fil); break;
                case Tache::Quoi::decoder: decoder(x); break;
                }
            } catch (...) {
                verrou.lock();
                echouer();
                return;
            }
            verrou.lock();
            finir(x, reussi);
            raconter(verrou);
        }
    }

    // ---- the telling, by whichever thread finds it can move on (one at a time) ----

    void echouer() {
        if (!exception) exception = std::current_exception();
        arreter();
    }

    void arreter() {
        if (lecture == Lecture::par_morceaux) l.trames_lues = decodees;
        arret = true;
        travail.notify_all();
    }

    // From block `dit` on, read in turn (after the last block read by position, or one that failed so).
    bool passer_en_tour() {
        lecture = Lecture::en_tour;
        for (auto& t : tranches)
            if (t.bloc >= dit) t.bloc = -1;
        a_lire = dit;
        const std::int64_t premiere = std::min(dit * static_cast<std::int64_t>(trames_bloc), total);
        if (auto p = positionner(l, premiere); !p) {
            erreur = p.raison();
            fin = dit;
            return false;
        }
        travail.notify_all();
        return true;
    }

    void annoncer(std::vector<std::vector<Salve>>& salves, std::vector<std::vector<Alerte>>& alertes) {
        for (auto& a : alertes) {
            for (const auto& x : a)
                if (rappels.alerte) rappels.alerte(x);
            a.clear();
        }
        for (auto& s : salves) {
            for (const auto& x : s)
                if (rappels.salve) rappels.salve(x);
            s.clear();
        }
    }

    // Block `dit` shown to the observer once read, told once every channel has decoded it, and so on while
    // the next can be; the callbacks run outside m, the telling held by this thread meanwhile.
    void raconter(std::unique_lock<std::mutex>& verrou) {
        if (en_recit || arret) return;
        en_recit = true;
        try {
            avancer(verrou);
        } catch (...) {
            if (!verrou.owns_lock()) verrou.lock();
            echouer();
        }
        en_recit = false;
    }

    void avancer(std::unique_lock<std::mutex>& verrou) {
        for (;;) {
            if (arret) return;
            Tranche& t = tranche(dit);
            if (!bloc_vu) {
                if (fin == dit || (sans_suite && dit >= a_lire)) return arreter();
                if (!pret(dit)) {
                    const bool par_morceaux_fini =
                        lecture == Lecture::par_morceaux &&
                        (dit >= blocs_par_morceaux || (t.bloc == dit && t.echec && t.parts_faites == t.parts));
                    // The last read by position still under way comes back here.
                    if (!par_morceaux_fini || morceaux_en_vol > 0) return;
                    if (!passer_en_tour()) return arreter();
                    continue;
                }
                verrou.unlock();
                const bool suite = !o.bloc || o.bloc(t.entrelace.get(), t.trames, static_cast<int>(canaux), t.premiere);
                verrou.lock();
                if (!suite) sans_suite = true;
                bloc_vu = true;
            }
            if (t.a_decoder > 0) return;
            verrou.unlock();
            annoncer(t.salves, t.alertes);
            decodees += static_cast<std::int64_t>(t.trames);
            if (o.progression) o.progression(decodees, l.trames_annoncees);
            verrou.lock();
            t.bloc = -1;
            bloc_vu = false;
            ++dit;
            travail.notify_all();
        }
    }

    void terminer() {
        std::vector<std::vector<Salve>> salves(canaux);
        std::vector<std::vector<Alerte>> alertes(canaux);
        for (std::size_t c = 0; c < canaux; ++c) {
            voies[c].terminer();
            salves[c].swap(voies[c].salves);
            alertes[c].swap(voies[c].alertes);
        }
        annoncer(salves, alertes);
    }
};

// The threads stopped and joined however the caller's side ends.
struct Fils {
    Chaine& c;
    std::vector<std::thread> fils;
    ~Fils() {
        {
            std::lock_guard verrou(c.m);
            c.arret = true;
        }
        c.travail.notify_all();
        for (auto& f : fils) f.join();
    }
};

}  // namespace

bool recevoir_en_chaine(LecteurAudio& l, int fils, std::size_t trames_bloc, const Observateur& o,
                        const RappelsChaine& rappels, std::optional<std::string>& erreur) {
    const auto canaux = static_cast<std::size_t>(std::max(l.info.channels, 1));
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(fils, 1)), canaux);
    Chaine c(l, trames_bloc, n, o, rappels, erreur);
    {
        Fils f{c, {}};
        // The caller is one of the threads; those that cannot be made (no memory left for their stacks) are
        // done without.
        try {
            for (std::size_t k = 1; k < n; ++k) f.fils.emplace_back([&c, k] { c.travailler(k); });
        } catch (const std::system_error&) {
        }
        if (f.fils.empty()) return false;
        c.travailler(0);
    }
    if (c.exception) std::rethrow_exception(c.exception);
    c.terminer();
    return true;
}

}  // namespace recepteur::inline noyau
