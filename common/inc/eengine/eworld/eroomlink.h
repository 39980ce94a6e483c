#pragma once
// What the two kinds of room link share: a record joins one object (a geom or a volume) to one
// room and sits in two rings, the room's ring of links and the object's ring of links. Records
// come from a fixed pool of COUNT made once (InitPool) and released at shutdown (ReleasePool);
// free records form a ring through their room links: taking one removes the head, returning one
// clears it and appends it at the tail. Nothing is allocated while the pool exists.

#include <cstdlib>

class eRoom;

template <class TLink, int COUNT>
class eRoomLinkT {
public:
    static constexpr int POOL_SIZE = COUNT;

    eRoom* pRoom;
    TLink* pRoomPrev;
    TLink* pRoomNext;
    TLink* pObjectPrev;
    TLink* pObjectNext;

    // One zero-filled allocation of COUNT records, all free; nothing when it exists already.
    static void InitPool() {
        if (s_pRecords) return;
        s_pRecords = static_cast<TLink*>(std::calloc(COUNT, sizeof(TLink)));
        if (!s_pRecords) return;
        for (int i = 0; i < COUNT; ++i) Release(&s_pRecords[i]);
    }
    // Frees the pool; links still in use then point nowhere, so every room must have let go.
    static void ReleasePool() {
        std::free(s_pRecords);
        s_pRecords = nullptr;
        s_pFree = nullptr;
        s_nFree = 0;
    }
    // A cleared record, or null when none is free (or there is no pool).
    static TLink* Take() {
        TLink* link = s_pFree;
        if (!link) return nullptr;
        Unlink(s_pFree, link, &eRoomLinkT::pRoomPrev, &eRoomLinkT::pRoomNext);
        --s_nFree;
        return link;
    }
    // Cleared and put at the free ring's tail.
    static void Release(TLink* link) {
        *link = TLink{};
        Append(s_pFree, link, &eRoomLinkT::pRoomPrev, &eRoomLinkT::pRoomNext);
        ++s_nFree;
    }
    static int GetFreeCount() { return s_nFree; }

    // The room's ring and the object's ring.
    static void AppendToRoom(TLink*& head, TLink* link) {
        Append(head, link, &eRoomLinkT::pRoomPrev, &eRoomLinkT::pRoomNext);
    }
    static void UnlinkFromRoom(TLink*& head, TLink* link) {
        Unlink(head, link, &eRoomLinkT::pRoomPrev, &eRoomLinkT::pRoomNext);
    }
    static void AppendToObject(TLink*& head, TLink* link) {
        Append(head, link, &eRoomLinkT::pObjectPrev, &eRoomLinkT::pObjectNext);
    }
    static void UnlinkFromObject(TLink*& head, TLink* link) {
        Unlink(head, link, &eRoomLinkT::pObjectPrev, &eRoomLinkT::pObjectNext);
    }

private:
    using Links = TLink* eRoomLinkT::*;

    static void Append(TLink*& head, TLink* link, Links prev, Links next) {
        if (!head) {
            link->*prev = link->*next = link;
            head = link;
            return;
        }
        TLink* tail = head->*prev;
        link->*prev = tail;
        link->*next = head;
        tail->*next = link;
        head->*prev = link;
    }
    static void Unlink(TLink*& head, TLink* link, Links prev, Links next) {
        if (link->*next == link) {
            head = nullptr;
        } else {
            if (head == link) head = link->*next;
            (link->*prev)->*next = link->*next;
            (link->*next)->*prev = link->*prev;
        }
        link->*prev = link->*next = nullptr;
    }

    static inline TLink* s_pRecords = nullptr;
    static inline TLink* s_pFree = nullptr;
    static inline int s_nFree = 0;
};
