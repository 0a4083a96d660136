// Each call published on an MQTT broker through libmosquitto, as one JSON object on a topic, with the Home
// Assistant discovery message (retained) so that a sensor appears by itself. The client runs in libmosquitto's
// thread of its own: it reconnects with a delay that doubles from 1 s to 30 s, and the calls that arrive while the
// broker is away wait in a queue, in order, until it acknowledges them (QoS 1: at least once; a call may come twice
// after a reconnection, never zero times).
#pragma once

#include "appel.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

struct mosquitto;

namespace appels {

struct AdresseMqtt {
    std::string hote;
    int port = 1883;
    std::string sujet = "ostrevy/appels";
    std::string utilisateur, mot_de_passe;
};

// mqtt://[utilisateur[:mot de passe]@]hôte[:port][/sujet]; nothing when it is not such an address.
std::optional<AdresseMqtt> lire_adresse_mqtt(const std::string& url);

// The call's message: time, number (as sent, in E.164 and as its country writes it), names, absence, standard.
nlohmann::ordered_json message_appel(const Appel& a, const std::string& pays);

// The discovery message's topic and body (Home Assistant's MQTT discovery, "homeassistant/sensor/.../config").
std::string sujet_decouverte(const AdresseMqtt& adresse);
nlohmann::ordered_json message_decouverte(const AdresseMqtt& adresse);

class PublieurMqtt {
public:
    // Starts connecting at once; a broker that is not there yet is tried again and again.
    explicit PublieurMqtt(AdresseMqtt adresse);
    ~PublieurMqtt();
    PublieurMqtt(const PublieurMqtt&) = delete;
    PublieurMqtt& operator=(const PublieurMqtt&) = delete;

    void publier(const std::string& message);
    // Waits until every message was acknowledged or the delay ran out; how many are still waiting.
    std::size_t vider(std::chrono::milliseconds delai);
    bool connecte() const;

private:
    static void sur_connexion(mosquitto*, void* moi, int rc);
    static void sur_deconnexion(mosquitto*, void* moi, int rc);
    static void sur_publication(mosquitto*, void* moi, int mid);
    void envoyer();  // under verrou_
    void boucle();   // the client's thread: connect, read and write, wait before trying again

    AdresseMqtt adresse_;
    mosquitto* client_ = nullptr;
    mutable std::mutex verrou_;
    std::condition_variable change_;
    bool connecte_ = false;
    std::deque<std::string> attente_;    // not sent since the last connection
    std::map<int, std::string> en_vol_;  // sent, not acknowledged, by message id
    std::size_t capacite_ = 100000;      // the oldest are dropped beyond this
    bool arret_ = false;
    std::thread fil_;
};

}  // namespace appels
