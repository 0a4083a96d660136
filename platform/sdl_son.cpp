#include "sdl_son.h"
#include "textes.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>

#include <mutex>

namespace plateforme {

namespace {

constexpr const char* bibliotheque_sdl = "libSDL2-2.0.so.0";

struct Chargement {
    FonctionsSdl f;
    bool complet = false;
    std::string raison;
};

std::string derniere_erreur_dl() {
    const char* e = ::dlerror();
    return e != nullptr ? e : "";
}

Chargement charger() {
    Chargement c;
    // Never closed: SDL's threads and atexit handlers outlive any caller.
    void* h = ::dlopen(bibliotheque_sdl, RTLD_NOW | RTLD_LOCAL);
    if (h == nullptr) {
        c.raison = std::string(textes::sdl_introuvable) + derniere_erreur_dl();
        return c;
    }
    bool complet = true;
#define CLIP_CHARGER_SDL(nom)                                                                                      \
    if (complet) {                                                                                                 \
        c.f.nom = reinterpret_cast<decltype(&::nom)>(::dlsym(h, #nom));                                            \
        if (c.f.nom == nullptr) {                                                                                  \
            c.raison = std::string(textes::sdl_incomplet) + #nom;                                                  \
            complet = false;                                                                                       \
        }                                                                                                          \
    }
    CLIP_FONCTIONS_SDL(CLIP_CHARGER_SDL)
#undef CLIP_CHARGER_SDL
    c.complet = complet;
    return c;
}

// SDL opens libasound itself; without a card it prints "ALSA lib ..." lines. Reached through dlopen too, so
// that the handler is set in the copy SDL will use; without libasound, SDL has no ALSA driver to open.
void alsa_muet(const char*, int, const char*, int, const char*, ...) {}

void faire_taire_alsa() {
    static const bool fait = [] {
        void* h = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (h == nullptr) return false;
        auto regler = reinterpret_cast<decltype(&::snd_lib_error_set_handler)>(::dlsym(h, "snd_lib_error_set_handler"));
        if (regler != nullptr) regler(alsa_muet);
        return regler != nullptr;
    }();
    (void)fait;
}

}  // namespace

const FonctionsSdl* sdl(std::string* raison) {
    static const Chargement c = charger();
    if (!c.complet && raison != nullptr) *raison = c.raison;
    return c.complet ? &c.f : nullptr;
}

// SDL counts its subsystem's users without a lock: a capture thread starting its audio while the window lists the
// inputs could see the count fall to nought under it. Every start and end goes through this one lock.
static std::mutex& verrou_sous_systeme() {
    static std::mutex v;
    return v;
}

const FonctionsSdl* demarrer_son_sdl(std::string* raison) {
    const FonctionsSdl* s = sdl(raison);
    if (s == nullptr) return nullptr;
    faire_taire_alsa();
    std::lock_guard<std::mutex> l(verrou_sous_systeme());
    s->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the program stops on its own signals
    if (s->SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) return s;
    if (raison != nullptr) *raison = s->SDL_GetError();
    return nullptr;
}

void fin_son_sdl() {
    const FonctionsSdl* s = sdl();
    if (s == nullptr) return;
    std::lock_guard<std::mutex> l(verrou_sous_systeme());
    s->SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::vector<std::string> noms_peripheriques(bool capture) {
    std::vector<std::string> noms;
    const FonctionsSdl* s = demarrer_son_sdl();
    if (s == nullptr) return noms;
    const int n = s->SDL_GetNumAudioDevices(capture ? 1 : 0);
    for (int i = 0; i < n; ++i)
        if (const char* nom = s->SDL_GetAudioDeviceName(i, capture ? 1 : 0)) noms.emplace_back(nom);
    fin_son_sdl();
    return noms;
}

}  // namespace plateforme
