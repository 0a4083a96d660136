// The user's address book: vCard files (2.1, 3.0, 4.0, as desktop address books export them: folded lines,
// grouped properties, TEL with its types, FN or else N, quoted-printable values) and a simple CSV (name,
// number; ',' or ';', quoted fields, a heading line allowed). A number is matched by its meaning, not its
// spelling: libphonenumber reads both the book's numbers and the line's in the country of the settings, so
// 0612345678, +33 6 12 34 56 78 and 0033612345678 are one number, and a short number only matches itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace appels {

struct Contact {
    std::string nom;   // visible()
    std::string type;  // "mobile", "domicile", "travail", "fax" or ""
};

// A number's key: its E.164 form read in `pays` (two letters, "FR"); nothing when it reads as no number.
std::optional<std::string> cle_numero(std::string_view numero, const std::string& pays);

// A number as its country writes it: the national form when it is of `pays`, else the international form;
// the number as given when it reads as none.
std::string numero_affiche(std::string_view numero, const std::string& pays);

// True for a region code libphonenumber knows.
bool pays_connu(const std::string& pays);

struct ErreurCarnet {
    std::string texte;
};

class Carnet {
public:
    explicit Carnet(std::string pays = "FR");

    // A vCard or CSV file, told apart by its content; throws ErreurCarnet with the French reason.
    void charger(const std::string& chemin);
    void charger_texte(std::string_view contenu);

    std::optional<Contact> chercher(std::string_view numero) const;
    std::size_t taille() const { return contacts_.size(); }
    const std::string& pays() const { return pays_; }

private:
    void ajouter(const std::string& numero, Contact c);
    void lire_vcard(std::string_view contenu);
    void lire_csv(std::string_view contenu);

    std::string pays_;
    std::unordered_map<std::string, Contact> contacts_;  // by cle_numero()
};

// "Jean Dupont (mobile)", or the name alone.
std::string nom_et_type(const Contact& c);

}  // namespace appels
