/*
 * Yields a network text picked by the option, either an address by index or the sign-in status,
 * building it in a narrow buffer and then widening it into the caller's.
 */
#include "gcgamecore/gcvalue/gcnetworkconfigstrings.h"

#include "gcgamecore/gcvalue/gcvaluetext.h"
#include "nwnetwork/nwnetwork.h"

cCLASS_STARTUP(gcNetworkConfigStrings);

void gcNetworkConfigStrings::GetText(char16_t* out, int size) const {
    char text[256] = {};
    if (m_nOption == OPTION_ADDRESS) {
        const int index = gcValue::ToIndex(m_pIndex.GetFloat());
        if (index >= 0 && index < nwNetwork::GetAddressCount())
            nwNetwork::GetAddressText(index, text, sizeof(text));
    } else if (m_nOption == OPTION_SIGN_IN) {
        nwNetwork::GetSignInStatusText(text, sizeof(text));
    }
    // Ends the text whatever the network call wrote; after a bad index or another option the
    // buffer is still all zeros.
    text[sizeof(text) - 1] = 0;
    gcWidenText(out, size, text);
}

#if !defined(KG_FINAL)
void gcNetworkConfigStrings::Describe(cTextWriter& text) const {
    if (m_nOption == OPTION_ADDRESS) {
        text.Append("NetworkConfig[");
        m_pIndex.Describe(text);
        text.Append("].");
    }
    text.Append("???");
}
#endif
