// The process benchmark's comparison of the time from exec to the first picture that shows a handed-over
// model in full: the demo against a common viewer (f3d) showing the same file once.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct FirstPictureModel {
    std::string name;
    std::string directory; // holds model.obj
    int settleMs;          // by when both programs have drawn their picture in full
};

// Rounds of the demo at `demo` and f3d, alternating, each on an Xvfb of its own, for every model;
// `readyText` gives the text the demo's overlay prints once a model file is shown. Prints the figures;
// skips with a message when f3d is not installed. The process's exit status.
int CompareFirstPictures(const std::string& demo, const std::vector<FirstPictureModel>& models, int rounds,
                         const std::function<std::string(const std::string&)>& readyText);
