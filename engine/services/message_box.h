// A message box with text and title. Traced as "messagebox"; what shows it is installed by
// the platform (the desktop window opens a real one; headless only traces).
#pragma once

#include <functional>
#include <string>

namespace eng {

using MessageBoxHandler = std::function<void(const std::string& text, const std::string& title)>;
// Empty: the text goes to stderr.
void setMessageBoxHandler(MessageBoxHandler handler);
void showMessageBox(const std::string& text, const std::string& title);

}  // namespace eng
