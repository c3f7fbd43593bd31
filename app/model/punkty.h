#pragma once
// Positions on a plan's pages as they are stored: PDF user-space points of the page before any
// display rotation, origin bottom-left, y up, 1/72 inch per unit; pages numbered from 1.

struct PunktPdf {
    double x = 0;
    double y = 0;
    friend bool operator==(const PunktPdf&, const PunktPdf&) = default;
};

// A stored position together with its page: what a tool receives and what a record holds.
struct PunktStrony {
    int page = 1;
    PunktPdf punkt;
    friend bool operator==(const PunktStrony&, const PunktStrony&) = default;
};

