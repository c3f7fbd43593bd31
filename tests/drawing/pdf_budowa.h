#pragma once
// Small hand-made PDF files for the reader's tests.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kelvaro::drawing::testy {

// Deflate-compressed bytes, with the zlib header or as raw deflate data.
std::string spakuj(std::string_view dane, bool surowe = false);

class PdfBudowa {
public:
    // An object "N 0 obj <body> endobj".
    PdfBudowa& obiekt(int numer, std::string cialo);
    // A stream object with the given dictionary entries (besides /Length) and data.
    PdfBudowa& strumien(int numer, std::string slownik, std::string dane);
    // A Flate stream object; raw deflate data when asked.
    PdfBudowa& strumienFlate(int numer, std::string slownik, std::string_view dane, bool surowe = false);
    // Objects appended after everything else (an incremental update).
    PdfBudowa& dopisz(int numer, std::string cialo);

    std::string zbuduj() const;

private:
    std::vector<std::pair<int, std::string>> obiekty_;
    std::vector<std::pair<int, std::string>> dopiski_;
};

// A one-page drawing: catalog 1, pages 2, page 3 with the given resources dictionary text,
// content stream 4 and any extra objects from number 5 up.
std::string jednaStrona(std::string_view tresc, std::string_view zasoby = "<< >>",
                        const std::vector<std::pair<int, std::string>>& dodatkowe = {});

} // namespace kelvaro::drawing::testy
