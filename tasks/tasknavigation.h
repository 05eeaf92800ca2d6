#pragma once

class TaskStartViewController;
class QString;
class ViewController;

// Opens the task page for the member's task in progress (the first task in state 0) over the
// screen's navigation stack. Nothing happens without such a task or without the bound account
// that does it. Returns the pushed page.
TaskStartViewController *goOnTask(ViewController *from);

// Pushes the tutorial and example page ("图文教程") for the address over the screen's stack.
void pushTutorialPage(ViewController *from, const QString &url);
