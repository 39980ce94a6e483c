// The stand-in's interface and class ids, and its classes' registration with the COM stand-in
// (this file is linked wherever an id is used).

#include "dshowobjects.h"

#define PLAT_DSHOW_ID(name, number) \
    const IID name = {0x4B474453, 0x0009, number, {'K', 'G', 'D', 'S', 'H', 'O', 'W', '9'}}

PLAT_DSHOW_ID(CLSID_FilterGraph, 0x0001);
PLAT_DSHOW_ID(CLSID_VideoMixingRenderer9, 0x0002);
PLAT_DSHOW_ID(IID_IGraphBuilder, 0x0010);
PLAT_DSHOW_ID(IID_IMediaControl, 0x0011);
PLAT_DSHOW_ID(IID_IMediaEventEx, 0x0012);
PLAT_DSHOW_ID(IID_IBasicAudio, 0x0013);
PLAT_DSHOW_ID(IID_IBaseFilter, 0x0014);
PLAT_DSHOW_ID(IID_IReferenceClock, 0x0015);
PLAT_DSHOW_ID(IID_IVMRFilterConfig9, 0x0020);
PLAT_DSHOW_ID(IID_IVMRSurfaceAllocatorNotify9, 0x0021);
PLAT_DSHOW_ID(IID_IVMRSurfaceAllocator9, 0x0022);
PLAT_DSHOW_ID(IID_IVMRImagePresenter9, 0x0023);
PLAT_DSHOW_ID(IID_PlatVmr9, 0x00FF);

namespace {

const bool s_bRegistered =
    PlatComRegisterClass(CLSID_FilterGraph, "FilterGraph", PlatFilterGraph::Create) &&
    PlatComRegisterClass(CLSID_VideoMixingRenderer9, "VideoMixingRenderer9", PlatVmr9::Create);

}  // namespace

#undef PLAT_DSHOW_ID
