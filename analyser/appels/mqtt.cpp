#include "mqtt.h"

#include "carnet.h"
#include "textes_appels.h"

#include <mosquitto.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <new>

namespace appels {

namespace {

void initialiser_bibliotheque() {
    static std::once_flag fait;
    std::call_once(fait, [] {
        mosquitto_lib_init();
        std::atexit([] { mosquitto_lib_cleanup(); });
    });
}

// The topic as an identifier: letters, digits and '_' only.
std::string identifiant(const AdresseMqtt& a) {
    std::string s = "ostrevy_";
    for (char c : a.sujet) s += (std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
    return s;
}

const char* code_absence(Absence a) {
    switch (a) {
    case Absence::aucune: return nullptr;
    case Absence::secret: return "secret";
    case Absence::indisponible: return "indisponible";
    case Absence::autre: return "autre";
    }
    return nullptr;
}

}  // namespace

std::optional<AdresseMqtt> lire_adresse_mqtt(const std::string& url) {
    const std::string schema = "mqtt://";
    if (url.rfind(schema, 0) != 0) return std::nullopt;
    std::string reste = url.substr(schema.size());
    AdresseMqtt a;
    if (auto barre = reste.find('/'); barre != std::string::npos) {
        if (barre + 1 < reste.size()) a.sujet = reste.substr(barre + 1);
        reste.resize(barre);
    }
    if (auto arobase = reste.rfind('@'); arobase != std::string::npos) {
        std::string qui = reste.substr(0, arobase);
        reste = reste.substr(arobase + 1);
        if (auto dp = qui.find(':'); dp != std::string::npos) {
            a.mot_de_passe = qui.substr(dp + 1);
            qui.resize(dp);
        }
        a.utilisateur = qui;
    }
    if (auto dp = reste.rfind(':'); dp != std::string::npos && reste.find(']') == std::string::npos) {
        const std::string port = reste.substr(dp + 1);
        char* fin = nullptr;
        const long p = std::strtol(port.c_str(), &fin, 10);
        if (port.empty() || *fin || p < 1 || p > 65535) return std::nullopt;
        a.port = static_cast<int>(p);
        reste.resize(dp);
    }
    if (reste.empty() || a.sujet.find_first_of("+#") != std::string::npos) return std::nullopt;
    a.hote = reste;
    return a;
}

nlohmann::ordered_json message_appel(const Appel& a, const std::string& pays) {
    nlohmann::ordered_json j;
    j["heure"] = a.heure;
    j["numero"] = a.numero.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(a.numero);
    const auto e164 = a.numero.empty() ? std::nullopt : cle_numero(a.numero, pays);
    j["numero_e164"] = e164 ? nlohmann::ordered_json(*e164) : nlohmann::ordered_json();
    j["affichage"] = a.numero.empty() ? absence_numero_affichee(a) : numero_affiche(a.numero, pays);
    j["nom"] = nom_affiche(a);
    j["nom_reseau"] = a.nom_reseau.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(a.nom_reseau);
    j["nom_carnet"] = a.nom_carnet.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(a.nom_carnet);
    const char* absence = code_absence(a.absence_numero);
    j["absence_numero"] = absence ? nlohmann::ordered_json(absence) : nlohmann::ordered_json();
    j["norme"] = a.norme;
    j["controle_ok"] = a.controle_ok;
    j["source"] = a.source;
    return j;
}

std::string sujet_decouverte(const AdresseMqtt& a) { return "homeassistant/sensor/" + identifiant(a) + "/config"; }

nlohmann::ordered_json message_decouverte(const AdresseMqtt& a) {
    const std::string id = identifiant(a);
    nlohmann::ordered_json j;
    j["name"] = textes::capteur_ha;
    j["unique_id"] = id;
    j["object_id"] = id;
    j["state_topic"] = a.sujet;
    j["value_template"] = "{{ value_json.affichage }} {{ value_json.nom }}";
    j["json_attributes_topic"] = a.sujet;
    j["icon"] = "mdi:phone-incoming";
    j["device"] = {{"identifiers", {id}}, {"name", "Ostrevy"}, {"model", "ostrevy"}};
    return j;
}

PublieurMqtt::PublieurMqtt(AdresseMqtt adresse) : adresse_(std::move(adresse)) {
    initialiser_bibliotheque();
    client_ = mosquitto_new(nullptr, true, this);
    if (!client_) throw std::bad_alloc();
    mosquitto_int_option(client_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    if (!adresse_.utilisateur.empty())
        mosquitto_username_pw_set(client_, adresse_.utilisateur.c_str(),
                                  adresse_.mot_de_passe.empty() ? nullptr : adresse_.mot_de_passe.c_str());
    mosquitto_connect_callback_set(client_, sur_connexion);
    mosquitto_disconnect_callback_set(client_, sur_deconnexion);
    mosquitto_publish_callback_set(client_, sur_publication);
    mosquitto_threaded_set(client_, true);
    fil_ = std::thread([this] { boucle(); });
}

PublieurMqtt::~PublieurMqtt() {
    {
        std::lock_guard v(verrou_);
        arret_ = true;
        change_.notify_all();
    }
    fil_.join();
    mosquitto_disconnect(client_);
    mosquitto_destroy(client_);
}

void PublieurMqtt::boucle() {
    using horloge = std::chrono::steady_clock;
    auto delai = std::chrono::seconds(1);
    for (;;) {
        {
            std::lock_guard v(verrou_);
            if (arret_) return;
        }
        // Non-blocking: a host that answers nothing is given up after a while, and a stop is seen at once.
        const auto limite = horloge::now() + std::chrono::seconds(10);
        if (mosquitto_connect_async(client_, adresse_.hote.c_str(), adresse_.port, 30) == MOSQ_ERR_SUCCESS) {
            bool etablie = false;
            while (mosquitto_loop(client_, 100, 1) == MOSQ_ERR_SUCCESS) {
                std::lock_guard v(verrou_);
                if (arret_) return;
                if (connecte_ && !etablie) delai = std::chrono::seconds(1);
                etablie = etablie || connecte_;
                if (!etablie && horloge::now() > limite) break;
            }
            mosquitto_disconnect(client_);
            sur_deconnexion(client_, this, 0);  // a lost connection may not have called it
        }
        std::unique_lock v(verrou_);
        if (change_.wait_for(v, delai, [&] { return arret_; })) return;
        delai = std::min(delai * 2, std::chrono::seconds(30));
    }
}

bool PublieurMqtt::connecte() const {
    std::lock_guard v(verrou_);
    return connecte_;
}

void PublieurMqtt::publier(const std::string& message) {
    std::lock_guard v(verrou_);
    attente_.push_back(message);
    while (attente_.size() + en_vol_.size() > capacite_ && !attente_.empty()) attente_.pop_front();
    if (connecte_) envoyer();
}

void PublieurMqtt::envoyer() {
    while (connecte_ && !attente_.empty()) {
        int mid = 0;
        const std::string& m = attente_.front();
        if (mosquitto_publish(client_, &mid, adresse_.sujet.c_str(), static_cast<int>(m.size()), m.data(), 1, false) !=
            MOSQ_ERR_SUCCESS)
            return;  // the disconnection callback will put it back in order
        en_vol_[mid] = std::move(attente_.front());
        attente_.pop_front();
    }
}

void PublieurMqtt::sur_connexion(mosquitto* m, void* moi, int rc) {
    auto* p = static_cast<PublieurMqtt*>(moi);
    if (rc != 0) return;
    const std::string d = message_decouverte(p->adresse_).dump();
    mosquitto_publish(m, nullptr, sujet_decouverte(p->adresse_).c_str(), static_cast<int>(d.size()), d.data(), 1, true);
    std::lock_guard v(p->verrou_);
    p->connecte_ = true;
    p->envoyer();
}

void PublieurMqtt::sur_deconnexion(mosquitto*, void* moi, int) {
    auto* p = static_cast<PublieurMqtt*>(moi);
    std::lock_guard v(p->verrou_);
    p->connecte_ = false;
    // Not acknowledged: sent again, before those that waited, once the broker is back.
    for (auto k = p->en_vol_.rbegin(); k != p->en_vol_.rend(); ++k) p->attente_.push_front(std::move(k->second));
    p->en_vol_.clear();
    p->change_.notify_all();
}

void PublieurMqtt::sur_publication(mosquitto*, void* moi, int mid) {
    auto* p = static_cast<PublieurMqtt*>(moi);
    std::lock_guard v(p->verrou_);
    p->en_vol_.erase(mid);
    p->change_.notify_all();
}

std::size_t PublieurMqtt::vider(std::chrono::milliseconds delai) {
    std::unique_lock v(verrou_);
    change_.wait_for(v, delai, [&] { return attente_.empty() && en_vol_.empty(); });
    return attente_.size() + en_vol_.size();
}

}  // namespace appels
