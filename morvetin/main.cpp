#include "platform/events.h"

int main(int argc, char** argv)
{
    events::init(argc, argv, false);
    return events::run();
}
