// A value, or the French reason why it could not be had: what a function that can fail returns, so that its
// caller reads `if (!r)` as "it failed" and `r.raison()` as why, never an empty text meaning success. C++20 has
// no std::expected: this is the little of it used here. Resultat<> carries no value, only success or failure.
// Asking a success for its reason, or a failure for its value, throws (std::bad_variant_access,
// std::bad_optional_access). Header only.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace plateforme {

// Why it failed, in French.
struct Echec {
    std::string raison;
};

template <class T = void>
class [[nodiscard]] Resultat {
public:
    Resultat(T valeur) : etat_(std::in_place_index<0>, std::move(valeur)) {}
    Resultat(Echec e) : etat_(std::in_place_index<1>, std::move(e)) {}

    bool reussi() const { return etat_.index() == 0; }
    explicit operator bool() const { return reussi(); }

    // A success's value.
    T& valeur() { return std::get<0>(etat_); }
    const T& valeur() const { return std::get<0>(etat_); }
    T& operator*() { return valeur(); }
    const T& operator*() const { return valeur(); }

    // A failure's reason.
    const Echec& echec() const { return std::get<1>(etat_); }
    const std::string& raison() const { return echec().raison; }

private:
    std::variant<T, Echec> etat_;
};

template <>
class [[nodiscard]] Resultat<void> {
public:
    Resultat() = default;  // success
    Resultat(Echec e) : echec_(std::move(e)) {}

    bool reussi() const { return !echec_.has_value(); }
    explicit operator bool() const { return reussi(); }

    // A failure's reason.
    const Echec& echec() const { return echec_.value(); }
    const std::string& raison() const { return echec().raison; }

private:
    std::optional<Echec> echec_;
};

// The success of a Resultat<>.
inline Resultat<> reussite() { return {}; }

}  // namespace plateforme
