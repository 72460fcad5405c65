#pragma once
// A scale price per price unit converted into a price per running metre or per square metre,
// and the processing-dimensions text of a customer article. The scale list, order
// confirmations, delivery papers and invoices show both; no widgets here.
#include <QString>

namespace kv::fb {
class Transaction;
}

namespace kv::sales {

enum class PriceBase { RunningMetre = 1, SquareMetre = 2 };

// What the conversion reads of a customer article (centimetres; wert1 is the price unit's
// piece factor of the article group's second unit).
struct ArticleMeasures {
    double breite = 0, laenge = 0;
    int lagen = 0;
    double zusatzBreite = 0;
    int zusatzLagen = 0;
    double wert1 = 0;
};

// Measures of t_sonderpreise.nr = sonprNr; all zero when the article does not exist.
ArticleMeasures ReadArticleMeasures(kv::fb::Transaction& tx, int sonprNr);

// The price unchanged when there is nothing to divide by (no length, no area).
double PricePerLengthOrArea(const ArticleMeasures& m, PriceBase base, double price);
double PricePerLengthOrArea(kv::fb::Transaction& tx, PriceBase base, int sonprNr, double price);

struct ProfileMeasures {
    double breite = 0, laenge = 0, hoehe = 0;
    int lagen = 0;
    double schenkel1 = 0, basisbreite = 0, schenkel2 = 0;
};

// "30,0/50,0 x 120,0 cm" for an angle profile, else "B 120,0 x L 80,0 x H 5,0 x 2 Lagen";
// values that are not above 0 are left out, empty when none is.
QString MasseVerarbeitungText(const ProfileMeasures& m);

// Rebuilds masse_verarbeitung and the piece weight of one article after it was saved (the
// text only when it is not empty, as before).
void UpdateMasseVerarbeitung(kv::fb::Transaction& tx, int sonprNr);

} // namespace kv::sales
