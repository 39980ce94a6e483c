// A module loaded at run time with one thread-local block, as the OpenGL driver's LLVM has: the
// loader allocates each thread's copy on the heap when the thread first touches it. 48 bytes puts
// the block in the allocator's 64-byte class, whose every 64th block starts 16 bytes into a page.

extern "C" {
__attribute__((visibility("default"))) char* TouchThreadBlock();
}

namespace {
thread_local char t_block[48];
}

char* TouchThreadBlock() {
    t_block[0] = 1;
    return t_block;
}
