#pragma once
// Test kit: a recording end of a connection. While a recorder lives, every registered message type
// is built as a recorded message instead of its own class: the message's type id and body are kept
// and nothing is handled, so a test sees what a peer was sent without that peer's handlers running
// in the same process.

#include <cstdint>
#include <utility>
#include <vector>

#include "ccore/cbitstream.h"
#include "nwnetwork/nwmsg.h"

class cMsgRecorder {
public:
    struct Record {
        int m_nTypeId;
        std::vector<uint8_t> m_body;
    };

    cMsgRecorder() {
        Swap(Creators());
        s_pActive = this;
    }
    ~cMsgRecorder() {
        Swap(m_saved);
        s_pActive = nullptr;
    }
    cMsgRecorder(const cMsgRecorder&) = delete;
    cMsgRecorder& operator=(const cMsgRecorder&) = delete;

    const std::vector<Record>& Records() const { return m_records; }
    // The type ids received, in order.
    std::vector<int> Types() const {
        std::vector<int> out;
        for (const Record& r : m_records) out.push_back(r.m_nTypeId);
        return out;
    }

private:
    template <int ID>
    struct Recorded : nwMsg {
        void Read(cBitStreamReader& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle) override {
            const int size = stream.GetBufferSize();
            if (s_pActive)
                s_pActive->m_records.push_back(
                    {ID, std::vector<uint8_t>(stream.GetBuffer(), stream.GetBuffer() + size)});
            stream.SetOffset(size * 8);
        }
    };
    template <int... IDS>
    static std::vector<nwMsgNewFunc> Make(std::integer_sequence<int, IDS...>) {
        return {&nwMsg::New<Recorded<IDS>>...};
    }
    static const std::vector<nwMsgNewFunc>& Creators() {
        static const std::vector<nwMsgNewFunc> s_creators =
            Make(std::make_integer_sequence<int, nwMsg::MAX_TYPES>());
        return s_creators;
    }
    // Puts the creators in and keeps the ones they replace.
    void Swap(const std::vector<nwMsgNewFunc>& creators) {
        std::vector<nwMsgNewFunc> previous(nwMsg::MAX_TYPES, nullptr);
        for (int id = 1; id < nwMsg::MAX_TYPES; ++id) {
            const nwMsgType* found = nwMsg::FindType(id);
            if (!found) continue;
            nwMsgType* type = nwMsg::RegisterType(id, found->GetFlags(), found->GetName(), found->m_pNewFunc);
            previous[id] = type->m_pNewFunc;
            if (creators[id]) type->m_pNewFunc = creators[id];
        }
        m_saved = previous;
    }

    static inline cMsgRecorder* s_pActive = nullptr;
    std::vector<Record> m_records;
    std::vector<nwMsgNewFunc> m_saved;
};
