// Child process of the crash test: saves a growing plan in a loop until it is killed.
#include "app/plan/plan_json.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const QString pdf = QString::fromLocal8Bit(argv[1]);
    QList<Note> notes;
    QList<Stroke> strokes;
    for (int i = 1;; ++i) {
        Note n;
        n.id = i;
        n.nr = i;
        n.x = i;
        n.y = i;
        n.text = QString(200, u'ż');
        n.ts = i;
        notes.append(n);
        strokes.append(Stroke{i, 1, std::vector<double>(400, 1.5), 0xFF000000, 1, {}});
        savePlanJson(pdf, notes, strokes, i, i, std::nullopt, {}, {}, 0);
        if (i == 1) {
            std::puts("start");
            std::fflush(stdout);
        }
    }
}
