#include "app/viewer/rysowanie_w_tle.h"

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

void obnizPriorytetWatku()
{
#ifdef Q_OS_LINUX
    // So that the UI thread and the tiles' renderer get the processor first: the scaled picture
    // stands in meanwhile. Only a worker's own thread ever calls this.
    setpriority(PRIO_PROCESS, id_t(gettid()), 10);
#endif
}
