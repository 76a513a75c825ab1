/*
 * Asks Windows for two message ids, each fixed by its text.
 */
#include "registered_messages.h"

const UINT g_nTrayNotifyMsg = RegisterWindowMessageA("Mervok tray notification");
const UINT g_nTaskbarCreatedMsg = RegisterWindowMessageA("TaskbarCreated");
