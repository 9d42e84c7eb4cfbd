// Tables as halvo-cli prints them, read back: JSON, CSV and the aligned text
// table with empty cells, and what is none of them.
#include "cli/TableFile.h"

#include <gtest/gtest.h>

namespace {

const QStringList Headers {"RFP", "Part number", "Link", "Region"};
const QStringList Keys {"RFP", "Part number", "Link", "Group: Region"};

TEST(TableFileTest, EachFormGivesTheCellsByColumn)
{
    struct Case
    {
        const char *name;
        QByteArray content;
        QVariant region;
    };
    const Case cases[] = {
        // Keys by column; a key left out is null.
        {"json", R"([{"RFP": 3, "Part number": "14003", "Group: Region": 4}, {"RFP": 9}])", 4},
        // Quoted fields with separators and doubled quotes, CR LF.
        {"csv", "RFP,Part number,Link,Region\r\n3,\"14,\"\"003\",,USA\r\n9,x,,\r\n", "USA"},
        // Columns start under their headers; empty cells inside and at the end.
        {"text", "RFP  Part number  Link  Region\n3    14003              South America\n9    x\n",
         "South America"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TTableFile table(Headers, Keys);
        ASSERT_TRUE(table.Parse(c.content)) << qPrintable(table.Error());
        ASSERT_EQ(table.Rows().size(), 2u);
        const TTableFile::Row &first = table.Rows()[0];
        ASSERT_EQ(first.size(), 4u);
        EXPECT_EQ(first[0].toInt(), 3);
        EXPECT_EQ(first[3], c.region);
        const TTableFile::Row &second = table.Rows()[1];
        EXPECT_EQ(second[0].toInt(), 9);
        EXPECT_TRUE(second[3].isNull() || second[3].toString().isEmpty());
        EXPECT_TRUE(second[2].isNull() || second[2].toString().isEmpty());
    }
    TTableFile csv(Headers, Keys);
    ASSERT_TRUE(csv.Parse("RFP,Part number,Link,Region\r\n3,\"14,\"\"003\",,USA\r\n"));
    EXPECT_EQ(csv.Rows()[0][1].toString(), "14,\"003");
}

TEST(TableFileTest, WhatIsNoneOfTheFormsIsRefusedWithAReason)
{
    const QByteArray bad[] = {
        "",
        "RFP  Region\n3    USA\n",
        "RFP  Part number  Link  Region  Extra\n",
        "RFP,Part number,Link,Region\r\n3,x,USA\r\n",
        "RFP,Part number,Link,Region\r\n3,\"x,,USA\r\n",
        "[1, 2]",
        "[{\"RFP\": 3}",
    };
    for (const QByteArray &content : bad) {
        SCOPED_TRACE(content.constData());
        TTableFile table(Headers, Keys);
        EXPECT_FALSE(table.Parse(content));
        EXPECT_FALSE(table.Error().isEmpty());
        EXPECT_TRUE(table.Rows().empty());
    }
    TTableFile missing(Headers, Keys);
    EXPECT_FALSE(missing.Read("/nonexistent/rfps.json"));
    EXPECT_TRUE(missing.Error().contains("/nonexistent/rfps.json"));
}

} // namespace
