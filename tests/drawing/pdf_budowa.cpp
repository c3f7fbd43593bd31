/*
 * Builds small PDF files for the reader's tests. PdfBudowa collects object bodies in the order
 * they are added. zbuduj writes them after a header, followed by a cross-reference table and a
 * trailer naming object 1 as root. Objects given to dopisz come after the first %%EOF and appear
 * in no table. spakuj deflates stream data, and jednaStrona puts the four objects of a one-page
 * document together.
 */
#include "pdf_budowa.h"

#include <zlib.h>

#include <stdexcept>

namespace kelvaro::drawing::testy {

// Compresses at level 9. A windowBits of -15 gives raw deflate and 15 gives data with the zlib
// header. The output buffer is deflateBound plus 16 bytes, so one Z_FINISH call can finish the
// whole input; the string is then cut to total_out. Any failure throws std::runtime_error.
std::string spakuj(std::string_view dane, bool surowe)
{
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, surowe ? -15 : 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    std::string wynik(deflateBound(&z, static_cast<uLong>(dane.size())) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dane.data()));
    z.avail_in = static_cast<uInt>(dane.size());
    z.next_out = reinterpret_cast<Bytef*>(wynik.data());
    z.avail_out = static_cast<uInt>(wynik.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END)
        throw std::runtime_error("deflate");
    wynik.resize(z.total_out);
    deflateEnd(&z);
    return wynik;
}

PdfBudowa& PdfBudowa::obiekt(int numer, std::string cialo)
{
    // Order is kept and duplicate numbers are all written. zbuduj overwrites the offset for each
    // repeat, so the cross-reference table points at the last body with that number.
    obiekty_.emplace_back(numer, std::move(cialo));
    return *this;
}

PdfBudowa& PdfBudowa::strumien(int numer, std::string slownik, std::string dane)
{
    // /Length is the byte count of dane alone, not counting the newline written before
    // "endstream".
    return obiekt(numer, "<< " + slownik + " /Length " + std::to_string(dane.size()) + " >>\nstream\n" + dane
                             + "\nendstream");
}

PdfBudowa& PdfBudowa::strumienFlate(int numer, std::string slownik, std::string_view dane, bool surowe)
{
    return strumien(numer, "/Filter /FlateDecode " + slownik, spakuj(dane, surowe));
}

PdfBudowa& PdfBudowa::dopisz(int numer, std::string cialo)
{
    dopiski_.emplace_back(numer, std::move(cialo));
    return *this;
}

std::string PdfBudowa::zbuduj() const
{
    std::string pdf = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::map<int, std::size_t> xref;
    const auto pisz = [&](const std::vector<std::pair<int, std::string>>& lista) {
        for (const auto& [n, c] : lista) {
            xref[n] = pdf.size();
            pdf += std::to_string(n) + " 0 obj\n" + c + "\nendobj\n";
        }
    };
    pisz(obiekty_);
    const std::size_t start = pdf.size();
    // The table covers 0 to the highest number. For objects 1, 2 and 5, /Size is 6, and entries 3
    // and 4 are written as in use with offset 0. Each entry is 20 bytes, such as "0000000015 00000
    // n \n".
    int rozmiar = xref.empty() ? 1 : xref.rbegin()->first + 1;
    pdf += "xref\n0 " + std::to_string(rozmiar) + "\n0000000000 65535 f \n";
    for (int i = 1; i < rozmiar; ++i) {
        char linia[32];
        std::snprintf(linia, sizeof linia, "%010zu 00000 n \n", xref.count(i) ? xref[i] : std::size_t{0});
        pdf += linia;
    }
    pdf += "trailer\n<< /Size " + std::to_string(rozmiar) + " /Root 1 0 R >>\nstartxref\n" + std::to_string(start)
        + "\n%%EOF\n";
    if (!dopiski_.empty()) {
        // Offsets of the appended objects go into the map only after the table has been written,
        // so no table lists them.
        pisz(dopiski_);
        pdf += "%%EOF\n";
    }
    return pdf;
}

std::string jednaStrona(std::string_view tresc, std::string_view zasoby,
                        const std::vector<std::pair<int, std::string>>& dodatkowe)
{
    PdfBudowa b;
    b.obiekt(1, "<< /Type /Catalog /Pages 2 0 R >>")
        .obiekt(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>")
        .obiekt(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources " + std::string(zasoby)
                       + " /Contents 4 0 R >>")
        .strumien(4, "", std::string(tresc));
    for (const auto& [n, c] : dodatkowe)
        b.obiekt(n, c);
    return b.zbuduj();
}

} // namespace kelvaro::drawing::testy
