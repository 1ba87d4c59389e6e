/*
 * Holds the pointer to the installed form host and gives the base class its do-nothing answers,
 * which serve while that pointer is null.
 */
#include "Cell/FormHost.h"

#include <atomic>

namespace {

FormHost& IdleHost() {
    static FormHost host;
    return host;
}

std::atomic<FormHost*> g_host{nullptr};

}  // namespace

int32_t FormHost::HitTest(int32_t, int32_t, uint32_t, const UIEventRecord&, int32_t* target) {
    if (target) *target = -1;
    return -1;
}
int FormHost::Flush() { return 0; }
int FormHost::ShowForm(int32_t, int32_t, int32_t) { return -1; }
int FormHost::HideForm(int32_t, int32_t) { return 0; }
int FormHost::PresentWithEffect() { return 0; }
Form* FormHost::GetForm(int32_t) { return nullptr; }
void FormHost::SetCellFactory(CellFactory*) {}
void FormHost::AttachCell(Form*, Cell*) {}
void FormHost::DetachLastCell(Form*) {}
void FormHost::CancelPress() {}

FormHost* FormHost::Get() {
    // Read once, so an Install on another thread between the test and the return cannot turn the
    // result into null.
    FormHost* host = g_host.load();
    return host ? host : &IdleHost();
}

void FormHost::Install(FormHost* host) { g_host = host; }
