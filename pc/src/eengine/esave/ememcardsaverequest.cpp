/*
 * Counts the live save requests, apart from the load requests, and notifies the platform layer at
 * the first and last.
 */
#include "eengine/esave/ememcardsaverequest.h"

#include "eengine/esave/ememcardplatform.h"

int32_t eMemCardSaveRequest::s_nCount = 0;

eMemCardSaveRequest::eMemCardSaveRequest() {
    if (s_nCount++ == 0) eMemCardPlatform::OnFirstRequest();
}

eMemCardSaveRequest::~eMemCardSaveRequest() {
    if (--s_nCount == 0) eMemCardPlatform::OnLastRequest();
}
