// SDL's audio subsystem as playback and capture both start it: libasound's
// error lines silenced, SDL's own signal handlers left out; and the names of
// the devices of either side. Inside platform_son only.
#pragma once

#include <string>
#include <vector>

namespace plateforme {

// SDL_InitSubSystem(SDL_INIT_AUDIO), false when it failed; each success is
// matched by SDL_QuitSubSystem(SDL_INIT_AUDIO).
bool demarrer_son_sdl();

// The devices SDL offers for playback (capture false) or capture.
std::vector<std::string> noms_peripheriques(bool capture);

}  // namespace plateforme
