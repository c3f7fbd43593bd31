/*
 * Tests Dokument, the PDF reader, on files built by PdfBudowa or written out inline. It checks how
 * "N 0 obj" definitions are found and that the last definition of a number wins. It covers stream
 * data cut by direct, indirect, wrong or missing /Length, and Flate data with or without the zlib
 * header, truncated or oversized, under the limits set by ustawLimity. Object streams and
 * page-tree walks are tried against depth, cycles and shared nodes. Zasoby is built from a
 * resources dictionary and merged with a parent.
 */
#include "app/drawing/pdf_dokument.h"

#include "pdf_budowa.h"

#include <gtest/gtest.h>

using namespace kelvaro::drawing;
using namespace kelvaro::drawing::testy;

namespace {

// Returns "<brak>" when the dictionary or the key is absent, so a missing field shows up in the
// failure message instead of dereferencing null.
std::string tekstPola(const Wartosc* slownik, const char* klucz)
{
    const Wartosc* w = slownik ? slownik->pole(klucz) : nullptr;
    return w ? w->tekst : std::string("<brak>");
}

TEST(Dokument, slownikZaraz_poObjJestZnaleziony)
{
    // "obj<<" without a blank, as Distiller and Quartz write it; "obj(" still ends no keyword.
    const std::string pdf = "%PDF-1.4\n1 0 obj<< /Type /Catalog >>\nendobj\n2 0 obj\n<< /A 1 >>\nendobj\n"
                            "3 0 obj/Name\nendobj\n4 0 obj(x)\nendobj\n5 0 obj<</B 2>>stream\nab\nendstream\nendobj\n";
    Dokument d(pdf);
    EXPECT_EQ(tekstPola(d.obiekt(1), "Type"), "Catalog");
    // Object 4, whose body starts "(" right after "obj", is left out of the numbers. Object 3,
    // whose body is a name, is still listed.
    EXPECT_EQ(d.numery(), (std::vector<std::uint32_t>{1, 2, 3, 5}));
    ASSERT_TRUE(d.strumien(5).has_value());
    EXPECT_EQ(*d.strumien(5), "ab\n");
    ASSERT_NE(d.obiekt(2), nullptr);
    EXPECT_EQ(d.obiekt(2)->pole("A")->liczba, 1);
    EXPECT_EQ(d.obiekt(3), nullptr); // body is a name, not a dictionary
    EXPECT_TRUE(d.cialoWszystko(3).has_value());
}

TEST(Dokument, wzorzecObiektuWymagaBialegoZnakuPrzed)
{
    // Only object 8 is accepted: it follows a tab and its number and "obj" are split over CR LF.
    // The rejected ones are "x1", a ten-digit number and a six-digit generation.
    const std::string pdf = "%PDF-1.4\nx1 0 obj\n<< /A 1 >>\nendobj\n1234567890 0 obj\n<< /B 1 >>\nendobj\n"
                            "7 123456 obj\n<< >>\nendobj\n\t8\r\n0 obj /Type\nendobj";
    Dokument d(pdf);
    EXPECT_EQ(d.numery(), (std::vector<std::uint32_t>{8}));
}

TEST(Dokument, ostatniaDefinicjaObiektuWygrywa)
{
    PdfBudowa b;
    // Object 5 is written again after the first %%EOF; the reader must return the later body.
    b.obiekt(1, "<< /Type /Catalog /Pages 2 0 R >>").obiekt(5, "<< /Wersja (stara) >>").dopisz(5, "<< /Wersja (nowa) >>");
    Dokument d(b.zbuduj());
    EXPECT_EQ(tekstPola(d.obiekt(5), "Wersja"), "nowa");
}

TEST(Dokument, dlugoscPosrednia)
{
    const std::string dane(1234, 'x');
    PdfBudowa b;
    // The data is followed by more bytes before "endstream": only the declared 1234 count.
    b.obiekt(1, "<< /Length 2 0 R >>\nstream\n" + dane + "EXTRA\nendstream").obiekt(2, "  1234  ");
    Dokument d(b.zbuduj());
    ASSERT_TRUE(d.strumien(1).has_value());
    EXPECT_EQ(*d.strumien(1), dane);
}

struct PrzypadekDlugosci {
    const char* nazwa;
    std::string obiekt;
    std::string oczekiwane;
};

class DlugoscStrumienia : public ::testing::TestWithParam<PrzypadekDlugosci> {};

TEST_P(DlugoscStrumienia, dane)
{
    PdfBudowa b;
    // Objects 2 and 3 serve the reference cases below. "12x" gives its leading digits, 12, as the
    // length, and "nic" gives no length at all.
    b.obiekt(1, GetParam().obiekt).obiekt(2, "12x").obiekt(3, "nic");
    Dokument d(b.zbuduj());
    const auto s = d.strumien(1);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(std::string(*s), GetParam().oczekiwane);
}

// Worked cases: a /Length past endstream (500) or an unreadable one falls back to the bytes up to
// "endstream", newline included ("abcde\n"). A shorter length cuts the data ("abc"). CR LF or a
// lone CR after "stream" is skipped. /Length1 is not mistaken for /Length.
INSTANTIATE_TEST_SUITE_P(
    Reguly, DlugoscStrumienia,
    ::testing::Values(
        PrzypadekDlugosci{"dokladna", "<< /Length 5 >>\nstream\nabcde\nendstream", "abcde"},
        PrzypadekDlugosci{"zaDluga", "<< /Length 500 >>\nstream\nabcde\nendstream", "abcde\n"},
        PrzypadekDlugosci{"krotsza", "<< /Length 3 >>\nstream\nabcde\nendstream", "abc"},
        PrzypadekDlugosci{"bezDlugosci", "<< >>\nstream\r\nabcde\nendstream", "abcde\n"},
        PrzypadekDlugosci{"tylkoCR", "<< /Length 5 >>\nstream\rabcde\nendstream", "abcde"},
        PrzypadekDlugosci{"refCyfryZPrzodu", "<< /Length 2 0 R >>\nstream\nabcdefghijklmn\nendstream", "abcdefghijkl"},
        PrzypadekDlugosci{"refNieczytelny", "<< /Length 3 0 R >>\nstream\nabcde\nendstream", "abcde\n"},
        PrzypadekDlugosci{"pierwszeLength", "<< /Length1 9 /Length 2 >>\nstream\nabcde\nendstream", "ab"}),
    [](const auto& przypadek) { return std::string(przypadek.param.nazwa); });

TEST(Dokument, strumienBezEndstreamIBezDlugosciJestPusty)
{
    // The stream has no endstream and no length, yet it is present and empty. Object 2 is never
    // defined and gives no value at all.
    const std::string pdf = "%PDF-1.4\n1 0 obj\n<< >>\nstream\nabc";
    Dokument d(pdf);
    ASSERT_TRUE(d.strumien(1).has_value());
    EXPECT_TRUE(d.strumien(1)->empty());
    EXPECT_FALSE(d.strumien(2).has_value());
}

TEST(Dokument, flateZNaglowkiemISurowy)
{
    const std::string tresc = "0 0 m 100 100 l S\n";
    PdfBudowa b;
    // Object 3 with DCTDecode comes back as stored. Object 4 claims Flate but holds no deflate
    // data, so it yields an empty stream that is still present.
    b.strumienFlate(1, "", tresc).strumienFlate(2, "", tresc, true).strumien(3, "/Filter /DCTDecode", "\xFF\xD8jpeg")
        .strumien(4, "/Filter /FlateDecode", "not deflate at all");
    Dokument d(b.zbuduj());
    EXPECT_EQ(*d.strumien(1), tresc);
    EXPECT_EQ(*d.strumien(2), tresc);
    EXPECT_EQ(*d.strumien(3), "\xFF\xD8jpeg");
    ASSERT_TRUE(d.strumien(4).has_value());
    EXPECT_TRUE(d.strumien(4)->empty());
}

TEST(Dokument, obcietyFlateDajeToCoSieDaOdczytac)
{
    std::string tresc;
    // About 20 KB of text whose compressed form is cut in half. The reader must return a non-empty
    // prefix of the original.
    for (int i = 0; i < 2000; ++i)
        tresc += std::to_string(i) + " " + std::to_string(i * 7 % 13) + " l\n";
    std::string spakowane = spakuj(tresc);
    spakowane.resize(spakowane.size() / 2);
    PdfBudowa b;
    b.strumien(1, "/Filter /FlateDecode", spakowane);
    Dokument d(b.zbuduj());
    const auto s = d.strumien(1);
    ASSERT_TRUE(s.has_value());
    EXPECT_GT(s->size(), 0u);
    EXPECT_EQ(tresc.substr(0, s->size()), std::string(*s));
}

TEST(Dokument, bombaDeflateNieZajmujePamieci)
{
    // 100 MB of zeros squeeze into about 100 KB: far more than the file can honestly hold.
    const std::string zera(100u << 20, '\0');
    const std::string bomba = spakuj(zera);
    PdfBudowa b;
    // Object 2 follows the bomb so that the test also shows a refused stream does not stop other
    // objects from decoding.
    b.strumien(1, "/Filter /FlateDecode", bomba).strumienFlate(2, "", "0 0 m 1 1 l S");
    Dokument d(b.zbuduj());
    ASSERT_TRUE(d.strumien(1).has_value());
    EXPECT_TRUE(d.strumien(1)->empty());
    EXPECT_EQ(*d.strumien(2), "0 0 m 1 1 l S"); // other streams still read
}

TEST(Dokument, limitCalkowityZatrzymujeKolejneStrumienie)
{
    const std::string kilobajty(4096, 'a');
    PdfBudowa b;
    for (int i = 1; i <= 5; ++i)
        b.strumienFlate(i, "", kilobajty);
    Dokument d(b.zbuduj());
    // The first bound is per stream and the second is the total. 4096 fits under 5000, two streams
    // use 8192 of the 10000, and the third would exceed the total. With 3000 per stream, object
    // 4's 4096 bytes are refused.
    d.ustawLimity(5000, 10000);
    EXPECT_EQ(d.strumien(1)->size(), 4096u);
    EXPECT_EQ(d.strumien(2)->size(), 4096u);
    EXPECT_TRUE(d.strumien(3)->empty()); // only 1808 bytes of the budget left
    d.ustawLimity(3000, 1u << 30);
    EXPECT_TRUE(d.strumien(4)->empty()); // one stream past its own bound
}

// Builds an object-stream body: a header of "number offset" pairs, with offsets counted from the
// start of the bodies, then each body followed by a newline. For two bodies of 10 and 20 bytes,
// the header is "a 0 b 11 ".
std::string strumienObiektow(const std::vector<std::pair<int, std::string>>& obiekty)
{
    std::string naglowek, ciala;
    for (const auto& [n, c] : obiekty) {
        naglowek += std::to_string(n) + " " + std::to_string(ciala.size()) + " ";
        ciala += c + "\n";
    }
    return naglowek + ciala;
}

TEST(Dokument, strumienObiektowZeSkompresowanymiStronami)
{
    const std::string objstm = strumienObiektow({{2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"},
                                                 {3, "<< /Type /Page /Parent 2 0 R /Rotate 90 >>"},
                                                 {4, "<< /Type /Page /Parent 2 0 R >>"}});
    // /First is the position of the first "<<", which marks the start of the bodies here because
    // every body begins with "<<" and the header holds only digits and blanks.
    const std::size_t first = objstm.find("<<");
    PdfBudowa b;
    b.obiekt(1, "<< /Type /Catalog /Pages 2 0 R >>")
        .strumienFlate(9, "/Type /ObjStm /N 3 /First " + std::to_string(first), objstm);
    Dokument d(b.zbuduj());
    EXPECT_EQ(d.strony(), (std::vector<long long>{3, 4}));
    ASSERT_NE(d.obiekt(3), nullptr);
    EXPECT_EQ(d.obiekt(3)->pole("Rotate")->liczba, 90);
}

TEST(Dokument, strumienObiektowZZepsutymiPrzesunieciami)
{
    // Offsets out of order and past the end must not break the rest of the file.
    const std::string objstm = "2 20 3 0 4 9999 <</Type/Page>>\n<</A 1>>";
    PdfBudowa b;
    b.obiekt(1, "<< /Type /Catalog /Pages 5 0 R >>").obiekt(5, "<< /Type /Pages /Kids [3 0 R] >>")
        .strumien(9, "/Type /ObjStm /N 3 /First 16", objstm);
    Dokument d(b.zbuduj());
    ASSERT_TRUE(d.cialoWszystko(2).has_value()); // ends before it starts: empty
    EXPECT_TRUE(d.cialoWszystko(2)->empty());
    ASSERT_NE(d.obiekt(3), nullptr);
    EXPECT_EQ(d.obiekt(3)->pole("Type")->tekst, "Page");
    EXPECT_FALSE(d.cialoWszystko(4).has_value());
    EXPECT_EQ(d.strony(), (std::vector<long long>{3}));
}

// A chain of page-tree nodes 100, 101, ... of the given depth; node k holds the page 200+k
// when k is among the given levels.
std::string drzewo(int glebokosc, const std::vector<int>& poziomyStron, bool katalog = true)
{
    PdfBudowa b;
    if (katalog)
        b.obiekt(1, "<< /Type /Catalog /Pages 101 0 R >>");
    for (int k = 1; k <= glebokosc; ++k) {
        std::string kids;
        // Page 200+p hangs under node 99+p. Level 1 never gets a page, and the last node has no
        // further child.
        if (std::find(poziomyStron.begin(), poziomyStron.end(), k + 1) != poziomyStron.end())
            kids += std::to_string(200 + k + 1) + " 0 R ";
        if (k < glebokosc)
            kids += std::to_string(100 + k + 1) + " 0 R";
        b.obiekt(100 + k, "<< /Type /Pages " + std::string(k > 1 ? "/Parent " + std::to_string(99 + k) + " 0 R " : "")
                              + "/Kids [" + kids + "] >>");
    }
    for (int p : poziomyStron)
        b.obiekt(200 + p, "<< /Type /Page /Parent " + std::to_string(99 + p) + " 0 R >>");
    return b.zbuduj();
}

TEST(Dokument, drzewoStron40PoziomowCzytaneDo33)
{
    // Node 100+k sits at level k; its page 200+k+1 one level lower.
    Dokument d(drzewo(40, {2, 10, 33, 34, 40}));
    // Pages at levels 2, 10 and 33 are returned; those at 34 and 40 lie below the depth the walk
    // reaches and are left out.
    EXPECT_EQ(d.strony(), (std::vector<long long>{202, 210, 233}));
}

TEST(Dokument, wszystkieStronyZaGlebokoZnajdujeZapas)
{
    Dokument d(drzewo(40, {36, 38, 35}));
    // Every page lies deeper than the walk reaches, yet all three are still returned, in ascending
    // object number rather than the order given.
    EXPECT_EQ(d.strony(), (std::vector<long long>{235, 236, 238}));
}

TEST(Dokument, korzenBezKataloguToPagesBezRodzica)
{
    // Without a catalog, node 101 is taken as root: it is the only Pages node without /Parent.
    Dokument d(drzewo(3, {2, 3}, false));
    EXPECT_EQ(d.strony(), (std::vector<long long>{202, 203}));
}

TEST(Dokument, cyklWDrzewieStronKonczySie)
{
    PdfBudowa b;
    b.obiekt(1, "<< /Type /Catalog /Pages 2 0 R >>")
        .obiekt(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 2 0 R] >>")
        .obiekt(3, "<< /Type /Pages /Kids [2 0 R 5 0 R] /Parent 2 0 R >>")
        .obiekt(4, "<< /Type /Page /Parent 2 0 R >>")
        .obiekt(5, "<< /Type /Page /Parent 3 0 R >>");
    Dokument d(b.zbuduj());
    // The order is depth first. Node 2 leads to node 3, whose kid 5 comes before node 2's next kid
    // 4. The repeated visits of node 2 add nothing.
    EXPECT_EQ(d.strony(), (std::vector<long long>{5, 4}));
}

TEST(Dokument, wspoldzieloneWezlyNieMnozaPracy)
{
    // Each node lists the next one twice: walked naively that is 2^33 visits.
    PdfBudowa b;
    b.obiekt(1, "<< /Type /Catalog /Pages 100 0 R >>");
    for (int k = 0; k < 40; ++k)
        b.obiekt(100 + k, "<< /Type /Pages /Kids [" + std::to_string(101 + k) + " 0 R " + std::to_string(101 + k)
                              + " 0 R 300 0 R] >>");
    b.obiekt(140, "<< /Type /Pages /Kids [] >>").obiekt(300, "<< /Type /Page >>");
    Dokument d(b.zbuduj());
    const auto strony = d.strony();
    // Page 300 is listed by all 40 nodes, so only bounds are checked: at least one entry and no
    // more than one per node.
    EXPECT_LE(strony.size(), 40u);
    EXPECT_GE(strony.size(), 1u);
}

TEST(Zasoby, zeSlownikaIZRodzicem)
{
    PdfBudowa b;
    b.obiekt(1, "<< /Properties << /oc1 2 0 R /oc2 << /Type /OCG /Name (bezposrednia) >> /oc3 5 0 R /oc4 (x) >>"
                " /Font 3 0 R /XObject << /Fm1 4 0 R /Fm2 << /Subtype /Form >> >> >>")
        .obiekt(2, "<< /Type /OCG /Name <FEFF0070006F006D006900650073007A0063007A0065006E00690061005F006E0061007A00770061> >>")
        .obiekt(3, "<< /F1 6 0 R /F2 << /Type /Font >> >>")
        .obiekt(4, "<< /Subtype /Form >>")
        .obiekt(5, "<< /Type /OCG /Name /NieTekst >>")
        .obiekt(6, "<< /Type /Font >>");
    Dokument d(b.zbuduj());
    const Wartosc ref = Wartosc::odwolanie(1);
    // Built from a reference to object 1. Properties keep only entries that resolve to an OCG with
    // a text /Name: oc1 through a reference with a hex-string name, and oc2 inline. oc3 has a name
    // object and oc4 is a plain string. Fonts and XObjects keep only entries given by reference,
    // so F2 and Fm2, which are inline dictionaries, are dropped.
    const Zasoby z = Zasoby::zeSlownika(d, &ref);
    EXPECT_EQ(z.wlasciwosci.size(), 2u);
    EXPECT_EQ(z.wlasciwosci.at("oc1"), QStringLiteral("pomieszczenia_nazwa"));
    EXPECT_EQ(z.wlasciwosci.at("oc2"), QStringLiteral("bezposrednia"));
    EXPECT_EQ(z.fonty, (std::unordered_map<std::string, long long>{{"F1", 6}}));
    EXPECT_EQ(z.obiektyZewnetrzne, (std::unordered_map<std::string, long long>{{"Fm1", 4}}));

    const Wartosc liczba = Wartosc::liczbowa(3);
    // A number or a null pointer in place of a dictionary gives empty resources instead of
    // failing.
    EXPECT_TRUE(Zasoby::zeSlownika(d, &liczba).fonty.empty());
    EXPECT_TRUE(Zasoby::zeSlownika(d, nullptr).wlasciwosci.empty());

    Zasoby dziecko;
    dziecko.fonty["F1"] = 99;
    dziecko.wlasciwosci["oc9"] = QStringLiteral("nowa");
    // On equal keys the child's entry wins (F1 stays 99). Entries only the parent has, such as oc1
    // and Fm1, are added.
    const Zasoby razem = dziecko.zRodzicem(z);
    EXPECT_EQ(razem.fonty.at("F1"), 99);
    EXPECT_EQ(razem.wlasciwosci.at("oc1"), QStringLiteral("pomieszczenia_nazwa"));
    EXPECT_EQ(razem.wlasciwosci.at("oc9"), QStringLiteral("nowa"));
    EXPECT_EQ(razem.obiektyZewnetrzne.at("Fm1"), 4);
}

} // namespace
