// The pictures compiled into both programs, found by their resource names:
// the logos "korba" (133 x 36) and "melvir" (117 x 74) and the program icons
// "tavolin", "tavolin-normes", "ostrevy" and "ostrevy-recepteur" (32 x 32), all 16-colour bitmaps.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace ressources {

inline constexpr const char* korba = "korba";
inline constexpr const char* melvir = "melvir";
inline constexpr const char* icone_tavolin = "tavolin";
inline constexpr const char* icone_ostrevy = "ostrevy";
inline constexpr const char* icone_ostrevy_recepteur = "ostrevy-recepteur";
inline constexpr const char* icone_tavolin_normes = "tavolin-normes";

// A null pixmap when no resource has that name.
QPixmap charger_bitmap(const char* nom);
QIcon charger_icone(const char* nom);

}  // namespace ressources
