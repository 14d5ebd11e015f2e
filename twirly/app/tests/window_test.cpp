// The main window as a user meets it: it opens, shows the picture, follows its size, and ends
// the program when closed.
#include <gtest/gtest.h>

#include "model/twirly_model.h"
#include "picture.h"
#include "session.h"

using namespace twirly_test;

// The drawing state is global and outlives a run of main, so it is reset before each test;
// otherwise a size left by one test would carry over into the next.
class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override { reset_drawing_state(); }
};

TEST_F(WindowTest, OpensWithTitleAndUsableSizeAndShowsThePicture) {
    Session s;
    std::string title, differences;
    int width = 0, height = 0;
    // The windows can be asked only while the program runs, so the step copies what it sees into
    // locals and the checks follow run().
    s.then([&](Session& s) {
        title = s.driver().surface(s.frame_surface()).spec.title;
        width = s.client_width();
        height = s.client_height();
        differences = picture_differences(s);
        if (!differences.empty())
            s.save_pngs("start");
        s.driver().request_close(s.frame_surface());
    });
    EXPECT_EQ(s.run(), 0);
    EXPECT_TRUE(s.ended_by_program());
    EXPECT_EQ(title, "Twirly");
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_EQ(differences, "");
}

TEST_F(WindowTest, ResizeRepaintsTheWholeClientForTheNewSize) {
    Session s;
    std::string differences;
    int paints = -1;
    pm::driver::Rect presented{};
    s.then([&](Session& s) {
        // Drops the messages from start-up, so that the count in the next step covers the resize
        // alone.
        s.clear_received();
        s.driver().host_resize(s.frame_surface(), 300, 200);
    });
    // Runs once the program is idle again, when the resize has been handled and painted.
    s.then([&](Session& s) {
        paints = s.client_paints();
        presented = s.driver().surface(s.frame_surface()).last_present;
        differences = picture_differences(s);
        s.driver().request_close(s.frame_surface());
    });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(cxClient, 300);
    EXPECT_EQ(differences, "");
    EXPECT_GT(presented.width * presented.height, 0);
}

TEST_F(WindowTest, CloseEndsTheProgramWithZero) {
    Session s;
    s.then([](Session& s) { s.driver().request_close(s.frame_surface()); });
    // Must stay unrun: the one step left over shows that the close ended the program, not the
    // script.
    s.then([](Session&) { ADD_FAILURE() << "the program went on after the close"; });
    EXPECT_EQ(s.run(), 0);
    EXPECT_TRUE(s.ended_by_program());
    EXPECT_EQ(s.steps_left(), 1u);
}
