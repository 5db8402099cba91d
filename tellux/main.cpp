#include "platform/events.h"

// The web bridge helper runs hidden until the main program ends it.
int main(int argc, char** argv)
{
    events::init(argc, argv, true);
    return events::run();
}
