/*
 * Checks a bag of named values that keeps only the values differing from their defaults, matches
 * names whatever their case, and converts a stored value to the default's type when it is read.
 */
#include "platform/forms/property_bag.h"

#include <QColor>
#include <gtest/gtest.h>

using kelvane::forms::PropertyBag;

TEST(PropertyBag, StoresOnlyWhatDiffersFromItsDefault) {
    PropertyBag bag;
    bag.WriteProperty("Max", 100, 100);
    bag.WriteProperty("Min", 5, 0);
    EXPECT_FALSE(bag.contains("Max"));
    EXPECT_EQ(bag.ReadProperty("Max", 100).toInt(), 100);
    EXPECT_EQ(bag.ReadProperty("Min", 0).toInt(), 5);
    bag.WriteProperty("Min", 0, 0); // back to its default: the entry goes
    EXPECT_TRUE(bag.stored().isEmpty());
}

TEST(PropertyBag, NamesMatchWhateverTheirCase) {
    // The lower-case stored name is found under another casing, and writing under a third casing
    // replaces that entry instead of adding one.
    PropertyBag bag(QVariantMap{{"largechange", 7}});
    EXPECT_EQ(bag.ReadProperty("LargeChange", 0).toInt(), 7);
    bag.WriteProperty("LargeChange", 9, 0);
    EXPECT_EQ(bag.stored().size(), 1);
    EXPECT_EQ(bag.ReadProperty("LARGECHANGE", 0).toInt(), 9);
}

TEST(PropertyBag, ReadsStoredValuesAsTheDefaultsType) {
    // The stored string "42" reads back as an int because the default 0 is an int; an absent name
    // gives back its default.
    PropertyBag bag(QVariantMap{{"Value", QString("42")}, {"Colour", QString("not a colour")}});
    EXPECT_EQ(bag.ReadProperty("Value", 0).metaType(), QMetaType::fromType<int>());
    EXPECT_EQ(bag.ReadProperty("Value", 0).toInt(), 42);
    EXPECT_EQ(bag.ReadProperty("Absent", QString("x")).toString(), "x");
}
