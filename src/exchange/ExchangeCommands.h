#pragma once

namespace exchange {

// Puts copy and paste behind the main window's Edit menu and the export dialog behind
// File > "Экспорт", once at start-up.
void RegisterCommands();

}  // namespace exchange
