// A caller-ID burst as a detector hands it to the receiver: where it began, on which channel, which standard
// carried it, how strong and how clean it was, and what it held. FSK detectors fill the framed message bytes and
// the check verdict; the DTMF detector fills the digits. The message layer reads only this.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace recepteur::inline salve {

// What carried a burst: V.23 or Bell 202 FSK, DTMF tones, or TDD's Baudot FSK (the JSON key stays "norme").
enum class Modulation { v23, bell202, dtmf, tdd };

// How the length byte of an FSK message was read.
enum class SensLongueur {
    etsi,            // the bytes that follow it before the check byte
    message_entier,  // the whole message, type and check byte included (as Tavolin writes it)
    ntt,             // NTT's packet: the parameter bytes as sent, between DLE STX type length and DLE ETX
};

struct Salve {
    Modulation norme = Modulation::v23;
    int canal = 0;       // 0-based channel index
    double debut_s = 0;  // first sample of the burst (seizure, mark or first tone), from the file's start
    double duree_s = 0;
    double niveau_dbfs = 0;  // RMS level; a full-scale sine is 0 dBFS
    double rsb_db = 0;       // estimated signal power over noise power in 0 .. rate/2

    // FSK
    bool prise_de_ligne = false;       // channel seizure (alternating bits) seen before the mark
    std::vector<std::uint8_t> octets;  // type, length, parameters, check byte, as framed
    SensLongueur sens_longueur = SensLongueur::etsi;
    bool controle_ok = false;  // the burst passes. FSK: the check byte (NTT: parity, CRC) holds, the structure is
                               // a message's and no character was read near its decision; DTMF: a known form,
                               // every digit clean
    int bits_corriges = 0;     // bits repaired with the help of the check byte
    // FSK: the check byte's own verdict, whatever the structure and the margins; the structure's first oddity
    // when the check holds and the structure does not; by how much (log-likelihood) the reading beats the
    // likeliest other reading that holds as well (two characters whose errors cancel in the sum; infinite when
    // none does), and whether that is too little for the burst to pass.
    bool controle_juste = false;
    std::string forme_inhabituelle;
    double marge = 0;
    bool pres_decision = false;

    // DTMF
    std::string chiffres;  // the digits between the start and end digits
    char chiffre_debut = 0, chiffre_fin = 0;

    // TDD: the Baudot codes are in `octets`; controle_ok when every character was framed (TDD has no check)
    std::string texte;
    double debit_bauds = 0;
    int erreurs_cadrage = 0;  // characters without their stop bit
    double confiance = 0;     // TDD has no check: the mean over the characters of their weakest bit decision, 0 to 1
};

}  // namespace recepteur::inline salve
