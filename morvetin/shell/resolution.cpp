/*
 * Sends a one-digit resolution packet and, once it is acknowledged, requests 'A' so that the
 * settings in memory follow the instrument.
 */
#include "morvetin/shell/resolution.h"

#include "morvetin/link/dispatcher.h"
#include "morvetin/link/framed.h"
#include "morvetin/model/family.h"
#include "morvetin/model/main_panel.h"
#include "morvetin/model/message_numbers.h"
#include "morvetin/model/panel_handles.h"
#include "morvetin/model/shell_state.h"
#include "morvetin/model/texts.h"
#include "platform/popups.h"
#include "platform/ui.h"

namespace {

constexpr int kResolutionRing = 12;
constexpr int kPacketNumber = 1;
constexpr int kReplyLength = 11;
constexpr int kSettingResolutionTitle = 320;

}  // namespace

int setNewRes(char fromPanel, char index)
{
    if (!family::loaded().panels.resolutionCommand) {
        return 0;
    }
    const int resolution = fromPanel != 0 ? ui::ringIndex(unit_handle, kResolutionRing) : index;
    // The packet carries one ASCII digit: index 2 goes out as '2', and only 0 to 9 give a digit.
    const char data = static_cast<char>('0' + resolution);
    if (formatPacketrx(&data, 'S', 1, kPacketNumber, kReplyLength) != 0) {
        popups::message(msgs[kSettingResolutionTitle], msgs[kFailed]);
        return 1;
    }
    // The return value covers the packet alone; the result of this read is not passed on.
    sendAndGet('A');
    return 0;
}
