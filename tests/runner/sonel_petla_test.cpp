// The meter's frames and polling cycle against a scripted byte source on a simulated clock:
// every decoding and buffering case of the meter, without a port and without waiting.
#include "runner/miernik/petla.h"

#include <gtest/gtest.h>

#include <deque>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace runner::sonel;
using Bajty = std::vector<std::uint8_t>;

// Builds one 19-byte frame in which only bytes 10, 11, 14, 15 and 16 vary. The expectations below
// read raw as byte 10 times 100 plus byte 11, so 0x12 and 0x22 give 18*100+34 = 1834. They take
// the code and an overload bit from byte 14, a second overload bit from byte 15, and nr from byte
// 16.
Bajty ramka(std::uint8_t b10, std::uint8_t b11, std::uint8_t b14, std::uint8_t b15 = 0, std::uint8_t b16 = 5)
{
    Bajty r{0xAA, 0xDD, 0x00, 0x26, 0x77, 0x12, 0x14, 0x12, 0x34, 0x56, b10, b11, 0x99, 0x99, b14, b15, b16, 0x42, 0x43};
    return r;
}

// Takes the left side by value, so pieces such as noise + frame can be glued without changing
// either operand.
Bajty operator+(Bajty a, const Bajty& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Time moves only when the loop waits or a scripted read jumps it forward, so a run covering
// several seconds finishes at once.
class ZegarTestowy : public Zegar {
public:
    std::int64_t t = 0;
    std::int64_t teraz() override { return t; }
    void czekaj(int ms) override { t += ms; }
};

// One piece of an answer: bytes arriving `poMs` after the query, or the link failing then.
struct Kawalek {
    int poMs = 0;
    Bajty bajty;
    bool awaria = false;
};
using Odpowiedz = std::vector<Kawalek>;

// Each query consumes the next scripted answer and schedules its pieces at the query time plus
// poMs. Once the answers run out, a query schedules nothing, which is how silence is scripted.
class Skrypt : public ZrodloBajtow {
public:
    Skrypt(ZegarTestowy& zegar, std::vector<Odpowiedz> odpowiedzi) : zegar_(zegar)
    {
        for (auto& o : odpowiedzi)
            odpowiedzi_.push_back(std::move(o));
    }
    std::vector<std::int64_t> zapytania;   // times of the query bytes

    // Only the query byte may be written. Pieces not yet read stay queued, so bytes that come late
    // for one cycle are delivered in a later one.
    bool zapisz(std::uint8_t bajt, std::string&) override
    {
        EXPECT_EQ(bajt, 0x11);
        zapytania.push_back(zegar_.t);
        if (!odpowiedzi_.empty()) {
            for (auto& k : odpowiedzi_.front())
                biezaca_.push_back({zegar_.t + k.poMs, std::move(k)});
            odpowiedzi_.pop_front();
        }
        return true;
    }

    // If nothing is due within the wait, the clock advances by the whole wait and 0 is returned.
    // Otherwise the clock jumps to the piece's arrival, never backwards, and that single piece is
    // delivered; any part of it beyond `ile` is lost.
    long czytaj(std::uint8_t* dokad, std::size_t ile, int czekajMs, std::string& blad) override
    {
        // The loop must never block longer than kOdczytMaxMs in one read.
        EXPECT_LE(czekajMs, kOdczytMaxMs);
        if (biezaca_.empty() || biezaca_.front().first > zegar_.t + czekajMs) {
            zegar_.t += czekajMs;
            return 0;
        }
        auto [kiedy, k] = std::move(biezaca_.front());
        biezaca_.pop_front();
        zegar_.t = std::max(zegar_.t, kiedy);
        // A failing piece reports the text that the awaria expectation quotes.
        if (k.awaria) {
            blad = "Miernik odłączony";
            return -1;
        }
        const std::size_t n = std::min(ile, k.bajty.size());
        std::copy_n(k.bajty.begin(), n, dokad);
        return static_cast<long>(n);
    }

private:
    ZegarTestowy& zegar_;
    std::deque<Odpowiedz> odpowiedzi_;
    std::deque<std::pair<std::int64_t, Kawalek>> biezaca_;
};

std::string opis(const Odczyt& o)
{
    std::ostringstream s;
    s << "pomiar raw=" << o.raw << " kod=" << o.kod << " zakres=" << o.zakres << " lux=" << o.lux
      << " ol=" << o.ol << " nr=" << o.nr;
    return s.str();
}

struct Przypadek {
    const char* nazwa;
    std::vector<Odpowiedz> odpowiedzi;
    int cykle;
    std::vector<std::string> zdarzenia;   // in order; "brak@T" with T ms after its query
};

// A brak is stamped with the milliseconds since the latest query, so "brak@700" means 700 ms after
// it.
std::vector<std::string> uruchom(const Przypadek& p, Skrypt& skrypt, ZegarTestowy& zegar)
{
    std::vector<std::string> zdarzenia;
    std::atomic<bool> stop{false};
    ZdarzeniaPetli z;
    z.pomiar = [&](const Odczyt& o) { zdarzenia.push_back(opis(o)); };
    z.brak = [&] { zdarzenia.push_back("brak@" + std::to_string(zegar.t - skrypt.zapytania.back())); };
    z.awaria = [&](const std::string& t) { zdarzenia.push_back("awaria " + t); };
    PetlaOdczytu petla(skrypt, zegar, stop, z);
    for (int i = 0; i < p.cykle; ++i) {
        // A false result ends the run early: the link-failure case asks for two cycles yet records
        // one event.
        if (!petla.cykl())
            break;
    }
    return zdarzenia;
}

TEST(SonelPetla, DecodingAndBufferingCases)
{
    const Bajty f1834 = ramka(0x12, 0x22, 0x01);
    // Code 1 is the 400 lx range and divides raw by ten, turning 1834 into 183.4.
    const std::string p1834 = "pomiar raw=1834 kod=1 zakres=400 lx lux=183.4 ol=0 nr=5";
    Bajty duzo(300, 0x55);
    // Each case lists the scripted answers (one per query), the cycles to run and the exact events
    // in order. The other codes, as the expectations show: 0 multiplies raw by 100, 3 by 10, and 2
    // or an unknown code keeps it.
    const std::vector<Przypadek> przypadki = {
        {"frame of 183.4 lx", {{{20, f1834}}}, 1, {p1834}},
        {"0x40: code 0 is 400 klx, overload", {{{20, ramka(0, 7, 0x40)}}}, 1,
         {"pomiar raw=7 kod=0 zakres=400 klx lux=700 ol=1 nr=5"}},
        {"overload in byte 15", {{{20, ramka(1, 0, 0x02, 0x40)}}}, 1,
         {"pomiar raw=100 kod=2 zakres=4000 lx lux=100 ol=1 nr=5"}},
        {"40 klx", {{{20, ramka(0, 3, 0x03, 0, 255)}}}, 1, {"pomiar raw=3 kod=3 zakres=40 klx lux=30 ol=0 nr=255"}},
        {"unknown code keeps byte 14 in hex", {{{20, ramka(0, 9, 0x07)}}}, 1,
         {"pomiar raw=9 kod=7 zakres=?07 lux=9 ol=0 nr=5"}},
        {"unknown code with the overload bit", {{{20, ramka(0, 9, 0x47)}}}, 1,
         {"pomiar raw=9 kod=7 zakres=?47 lux=9 ol=1 nr=5"}},
        {"count bytes are not range-checked", {{{20, ramka(200, 250, 0x02)}}}, 1,
         {"pomiar raw=20250 kod=2 zakres=4000 lx lux=20250 ol=0 nr=5"}},
        {"noise before the frame", {{{20, Bajty{0x11, 0xAA, 0xAA} + f1834}}}, 1, {p1834}},
        {"frame split over two reads",
         {{{20, Bajty(f1834.begin(), f1834.begin() + 8)}, {90, Bajty(f1834.begin() + 8, f1834.end())}}}, 1, {p1834}},
        {"header across reads", {{{20, Bajty{0x13, 0xAA}}, {60, Bajty(f1834.begin() + 1, f1834.end())}}}, 1, {p1834}},
        {"two frames in one read: the second is used next cycle, before the new answer",
         {{{20, f1834 + ramka(0, 1, 0x02)}}, {{20, ramka(0, 2, 0x02)}}, {{20, ramka(0, 3, 0x02)}}}, 3,
         {p1834, "pomiar raw=1 kod=2 zakres=4000 lx lux=1 ol=0 nr=5",
          "pomiar raw=2 kod=2 zakres=4000 lx lux=2 ol=0 nr=5"}},
        {"silence: one brak per second, 700 ms after the query", {}, 3, {"brak@700", "brak@700", "brak@700"}},
        {"a frame after the answer window counts for the next cycle", {{{750, f1834}}, {}}, 2, {"brak@700", p1834}},
        {"an incomplete frame is finished by the next answer",
         {{{20, Bajty(f1834.begin(), f1834.begin() + 10)}}, {{20, Bajty(f1834.begin() + 10, f1834.end())}}}, 2,
         {"brak@700", p1834}},
        {"a full 256-byte read of noise, then a frame", {{{20, duzo}}, {{20, f1834}}}, 2, {"brak@700", p1834}},
        {"noise only", {{{20, Bajty(40, 0x13)}, {200, Bajty(40, 0xAA)}}}, 1, {"brak@700"}},
        {"link failure ends the run", {{{20, {}, true}}}, 2, {"awaria Miernik odłączony"}},
    };
    // Each case gets a fresh clock and script, so no queued bytes carry over from the previous
    // case.
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.nazwa);
        ZegarTestowy zegar;
        Skrypt skrypt(zegar, p.odpowiedzi);
        EXPECT_EQ(uruchom(p, skrypt, zegar), p.zdarzenia);
        // One query a second, however quickly the answers came.
        for (std::size_t i = 1; i < skrypt.zapytania.size(); ++i)
            EXPECT_EQ(skrypt.zapytania[i] - skrypt.zapytania[i - 1], 1000);
    }
}

TEST(SonelPetla, BufferKeepsAtMost256BytesAndTheTailOfAPossibleHeader)
{
    BuforRamek b;
    const Bajty szum(200, 0x13);
    b.dodaj(szum.data(), szum.size());
    b.dodaj(szum.data(), szum.size());
    // Of the 400 bytes added, only 256 are held.
    EXPECT_EQ(b.rozmiar(), 256u);
    EXPECT_FALSE(b.wyjmijRamke());
    // A search that finds no frame in the noise leaves two bytes behind.
    EXPECT_EQ(b.rozmiar(), 2u);

    const Bajty koniec{0x13, 0xAA};
    BuforRamek c;
    c.dodaj(koniec.data(), koniec.size());
    EXPECT_FALSE(c.wyjmijRamke());
    // A trailing 0xAA and the byte before it survive a failed search unchanged, so a header split
    // across reads can still be completed.
    EXPECT_EQ(Bajty(c.dane(), c.dane() + c.rozmiar()), koniec);

    // A 256-byte read keeps only its last 255 bytes, whatever the buffer held.
    Bajty pelny(256, 0x01);
    // The marked last byte shows which end of the read is kept.
    pelny.back() = 0x02;
    c.dodaj(pelny.data(), pelny.size());
    EXPECT_EQ(c.rozmiar(), 255u);
    EXPECT_EQ(c.dane()[254], 0x02);
    EXPECT_EQ(c.dane()[0], 0x01);
}

TEST(SonelPetla, StopEndsTheWaitWithinOneStep)
{
    ZegarTestowy zegar;
    Skrypt skrypt(zegar, {{{20, ramka(0, 1, 1)}}});
    std::atomic<bool> stop{false};
    ZdarzeniaPetli z;
    int pomiary = 0;
    // Raising stop from inside the measurement callback must end uruchom with false before any
    // second query.
    z.pomiar = [&](const Odczyt&) {
        ++pomiary;
        stop = true;
    };
    PetlaOdczytu petla(skrypt, zegar, stop, z);
    EXPECT_FALSE(petla.uruchom());
    EXPECT_EQ(pomiary, 1);
    // The pacing after the frame was skipped: the run ended right after the answer.
    EXPECT_LE(zegar.t, 20 + kKrokCzekaniaMs);
    EXPECT_EQ(skrypt.zapytania.size(), 1u);
}

TEST(SonelPetla, FrameDecodingNeedsTheWholeFrameAndItsHeader)
{
    const Bajty f = ramka(0x12, 0x22, 0x01);
    // Only a whole 19-byte frame with an intact header decodes; one byte short, a changed header
    // byte or a null pointer all fail.
    EXPECT_TRUE(dekodujRamke(f.data(), 19));
    EXPECT_FALSE(dekodujRamke(f.data(), 18));
    Bajty zly = f;
    zly[2] = 0x01;
    EXPECT_FALSE(dekodujRamke(zly.data(), zly.size()));
    EXPECT_FALSE(dekodujRamke(nullptr, 19));
}

} // namespace
