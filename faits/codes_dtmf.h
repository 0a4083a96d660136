// Caller ID by DTMF (ETSI EN 300 659-1 annex, as spandsp's adsi.h lists it): a start digit names the field,
// an end digit closes the string.
//     A<number>C     calling number         D<number>C   diverting number
//     B<code>C       reason for absence: "00" number unavailable, "10" presentation restricted
//     A<number>#     calling number, '#' ended; D<code># a reason for absence: "1" private, "3" unavailable
#pragma once

namespace faits {

inline constexpr char dtmf_numero = 'A';
inline constexpr char dtmf_information = 'B';
inline constexpr char dtmf_renvoi = 'D';  // '#' ended: a reason for absence
inline constexpr char dtmf_fin = 'C';
inline constexpr char dtmf_fin_diese = '#';

inline constexpr const char* dtmf_b_indisponible = "00";
inline constexpr const char* dtmf_b_secret = "10";
inline constexpr const char* dtmf_d_secret = "1";
inline constexpr const char* dtmf_d_indisponible = "3";

constexpr bool debut_dtmf(char c) { return c == dtmf_numero || c == dtmf_information || c == dtmf_renvoi; }
constexpr bool fin_dtmf(char c) { return c == dtmf_fin || c == dtmf_fin_diese; }

}  // namespace faits
