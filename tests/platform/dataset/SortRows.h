#pragma once
// Eight customers (700001 … 700008) for the ordering and search bar tests. Names, places,
// discounts and phone numbers give a different row order for each ordering; every customer has
// a representative of its own, named so that ordering by the representative differs again.
// The names start with distinct characters, so the database's binary order is plain to see:
//   by name:            700008 "100% Recycling", 2 Adler, 4 Becker, 5 Dorn, 3 Kunze, 1 Mertens, 7 O'Brien, 6 Zeller
//   by representative:  2 Amsel, 6 Bussard, 7 Elster, 5 Kranich, 4 Meise, 3 Rabe, 1 Specht, 8 Taube
#include "platform/dataset/Dataset.h"
#include "platform/dataset/Field.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"
#include "support/Builders.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace kvtest {

// The where condition that keeps a query of t_kunden (alias k) to these customers.
inline QString sortCustomersWhere() { return QStringLiteral("k.nr between 700001 and 700099"); }

inline QString sortCustomersSql()
{
    return QStringLiteral("select k.nr, k.name, k.ort, k.rabatt, k.telefon from t_kunden k where ") + sortCustomersWhere()
         + QStringLiteral(" order by k.nr");
}

// These customers' numbers less 700000 in row order (other rows left out), read through valueAt
// so that evicted rows are read again.
inline QList<int> sortCustomerNumbers(kv::Dataset& q)
{
    q.fetchAll();
    QList<int> out;
    const int nr = q.fieldByName(QStringLiteral("NR")).index();
    for (int row = 0; row < q.rowCount(); ++row) {
        const int v = q.valueAt(row, nr).toInt();
        if (v > 700000 && v < 700100) out << v - 700000;
    }
    return out;
}

inline void buildSortCustomers(kv::fb::Connection& c)
{
    struct Row {
        int nr;
        const char* name;
        const char* ort;
        double rabatt;
        QVariant telefon;
        const char* vertreter;
    };
    const Row rows[] = {
        {700001, "Mertens Kartonagen", "Ingolstadt", 5, QVariant(), "Specht"},
        {700002, "Adler Logistik", "Zwickau", 0, QStringLiteral("0375 1"), "Amsel"},
        {700003, "Kunze Druck", "Augsburg", 5, QStringLiteral("0821 2"), "Rabe"},
        {700004, "Becker Papier", "Ingolstadt", 2.5, QVariant(), "Meise"},
        {700005, "Dorn Maschinenbau", "Berlin", 0, QStringLiteral("030 3"), "Kranich"},
        {700006, "Zeller Handel", "Augsburg", 10, QStringLiteral("089 4"), "Bussard"},
        {700007, "O'Brien & Söhne", "Köln", 2.5, QStringLiteral("0221 5"), "Elster"},
        {700008, "100% Recycling", "Hamburg", 0, QVariant(), "Taube"},
    };
    for (const Row& r : rows) {
        build::CustomerOptions o;
        o.nr = r.nr;
        o.name = QString::fromUtf8(r.name);
        o.ort = QString::fromUtf8(r.ort);
        o.rabatt = r.rabatt;
        o.vertreter1 = build::representative(c, {.name = QString::fromUtf8(r.vertreter)});
        o.shipTo = {};
        build::customer(c, o);
        kv::fb::Transaction tx(c);
        kv::fb::Statement st(tx, QStringLiteral("update t_kunden set telefon = ? where nr = ?"));
        st.setParam(0, r.telefon);
        st.setParam(1, r.nr);
        st.execute();
        tx.commit();
    }
}

} // namespace kvtest
