// The FSK receiver tests' bursts from the standards' modulator (what tavolin-cli --norme writes): a call set-up
// message with date-time and number, and its signal, received through the demodulator.
#pragma once

#include "standards/message_normes.h"
#include "standards/signal_normes.h"
#include "test_fsk_signaux.h"

#include <vector>

namespace recepteur::essai {

inline normes::ChampsMessage appel_normes(normes::Norme n = normes::Norme::etsi) {
    normes::ChampsMessage c;
    c.norme = n;
    c.date = "12251830";
    c.numero = "0123456789";
    return c;
}

// The message synthesised with these parameters (noise included), demodulated at their rate.
inline std::vector<Salve> recevoir_normes(const normes::ChampsMessage& c, const normes::ParametresSignal& p) {
    return demoduler(normes::synthetiser(c, p), p.frequence_ech);
}

}  // namespace recepteur::essai
