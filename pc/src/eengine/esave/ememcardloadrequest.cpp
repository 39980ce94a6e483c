/*
 * Counts the live load requests, so that the first one made and the last one destroyed notify the
 * platform layer.
 */
#include "eengine/esave/ememcardloadrequest.h"

#include "eengine/esave/ememcardplatform.h"

int32_t eMemCardLoadRequest::s_nCount = 0;

eMemCardLoadRequest::eMemCardLoadRequest() {
    if (s_nCount++ == 0) eMemCardPlatform::OnFirstRequest();
}

eMemCardLoadRequest::~eMemCardLoadRequest() {
    if (--s_nCount == 0) eMemCardPlatform::OnLastRequest();
}
