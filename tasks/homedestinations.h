#pragma once

class ViewController;

// The screens the home tab opens that live elsewhere. Each is made in one place, so that a
// screen still standing in as a titled placeholder is swapped for the real one here.
ViewController *makeTaobaoBindingScreen();
ViewController *makeTaobaoAccountListScreen();
ViewController *makeApprenticeDetailsScreen();
