/*
 * Checks the camera node through the values it writes into a GlobalValues record. A test creates
 * the node by its type name, sets slot defaults or connects other nodes, then calls SetupView,
 * which reads the slots and the render target size and writes the projection, camera and world
 * matrices. Those are compared with matrices built from the math functions or with numbers worked
 * out by hand. Changing a slot does not touch a record already filled, so SetupView has to run
 * again before the record is looked at. The last test leaves the matrices aside and counts the
 * messages that reach a node depending on the camera.
 */
#include "nodes/CameraNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "NodeFactory.h"
#include "ProbeNode.h"
#include "math/Matrix.h"
#include "nodes/MaddNode.h"
#include "shaders/GlobalValues.h"

namespace {

const Vec3 kXAxis{1, 0, 0};
const Vec3 kYAxis{0, 1, 0};
const Vec3 kZAxis{0, 0, 1};

// Writes four elements to a line, so the text reads as rows. The six decimals of std::to_string
// are enough to show a difference above the 1e-5 that Near allows.
std::string Describe(const Matrix& matrix) {
    std::string text;
    for (int i = 0; i < 16; ++i) {
        text += std::to_string(matrix.m[i]) + (i % 4 == 3 ? "\n" : " ");
    }
    return text;
}

testing::AssertionResult Near(const Matrix& actual, const Matrix& expected) {
    for (int i = 0; i < 16; ++i) {
        // The negated comparison makes NaN fail: NaN <= 1e-5 is false, so the element counts as
        // different, while a plain test for greater would let it pass.
        if (!(std::fabs(actual.m[i] - expected.m[i]) <= 1e-5f)) {
            return testing::AssertionFailure() << "element " << i << " differs\nactual:\n"
                                               << Describe(actual) << "expected:\n"
                                               << Describe(expected);
        }
    }
    return testing::AssertionSuccess();
}

// A record whose camera fields hold something else, so that every write shows.
GlobalValues ValuesForTarget(float width, float height) {
    GlobalValues values;
    // SetupView takes the aspect ratio from this size, so it has to be set before the call.
    values.gRenderTargetSize = Vec2{width, height};
    values.gWorld = Translation(Vec3{7, 8, 9});
    values.gCamera = Scaling(Vec3{3, 3, 3});
    values.gView = Scaling(Vec3{5, 5, 5});
    return values;
}

// One row of the orbit table: setUp changes a newly created camera, and expectedCamera is what
// SetupView must then write to gCamera.
struct CameraCase {
    const char* name;
    std::function<void(CameraNode&)> setUp;
    Matrix expectedCamera;
};

// Rx(ax) * Ry(ay) * Rz(az) * m: the view turned by the shake.
Matrix Tilted(float ax, float ay, float az, const Matrix& m) {
    // The right factor acts first: a point goes through m, then turns by az, ay and ax. The shake
    // therefore turns the finished view about the eye, not the scene about its target.
    return Multiply(Multiply(Multiply(RotationAxisAngle(ax, kXAxis), RotationAxisAngle(ay, kYAxis)),
                             RotationAxisAngle(az, kZAxis)),
                    m);
}

TEST(CameraNode, IsRegisteredWithItsSlotsInOrder) {
    auto camera = Create<CameraNode>("Camera");
    ASSERT_NE(camera, nullptr);
    const char* const names[] = {"Field of view", "Far Z", "Near Z",    "Distance",  "Target",
                                 "Orientation",   "Shake", "ShakeTime", "ShakeSpeed"};
    const std::vector<Slot*> slots = camera->GetDependencySlots().ToVector();
    // Stops the test on a wrong count, because the loop below uses the slot index to read names.
    ASSERT_EQ(slots.size(), std::size(names));
    for (size_t i = 0; i < slots.size(); ++i) {
        EXPECT_EQ(slots[i]->GetName(), names[i]);
        // Looking a slot up by name must give the very same object as its place in the list, not a
        // copy.
        EXPECT_EQ(camera->FindSlot(names[i]), slots[i]);
    }
    EXPECT_EQ(camera->GetListedSlots().size(), std::size(names));
    EXPECT_EQ(camera->Distance().GetMaximum(), 150.0f);
    EXPECT_EQ(camera->Target().GetMaximum(), 150.0f);
    EXPECT_FLOAT_EQ(camera->Orientation().GetMinimum(), -kPi);
    EXPECT_FLOAT_EQ(camera->Orientation().GetMaximum(), kPi);
    EXPECT_EQ(camera->FarZ().GetMaximum(), 1.0f);  // declared, never enforced
}

// The projection of the defaults at 1920 x 1080, and a square target's equal scales.
TEST(CameraNode, DefaultsGiveASixtyDegreePerspective) {
    auto camera = Create<CameraNode>("Camera");
    GlobalValues values = ValuesForTarget(1920, 1080);
    camera->SetupView(values);
    const float* p = values.gProjection.m;
    // 1 / tan(30 degrees) is 1.7320508, half of the sixty degree field of view. The next element
    // divides it by 1920 / 1080, which gives 0.9742785.
    EXPECT_NEAR(p[5], 1.7320508f, 1e-6f);
    EXPECT_NEAR(p[0], 0.9742785f, 1e-6f);
    // A near plane of 1 and a far plane of 1000 give -1001 / 999 here and -2000 / 999 in the next
    // element.
    EXPECT_NEAR(p[10], -1.002002f, 1e-6f);
    EXPECT_NEAR(p[11], -2.002002f, 1e-6f);
    EXPECT_EQ(p[14], -1.0f);
    for (int zero : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13, 15}) {
        EXPECT_EQ(p[zero], 0.0f) << "element " << zero;
    }
    // The record came in with a translation as its world matrix, so an identity shows that
    // SetupView wrote it.
    EXPECT_TRUE(Near(values.gWorld, Identity()));
    EXPECT_TRUE(Near(values.gView, Scaling(Vec3{5, 5, 5})));  // not the camera's to write

    // A new record, so that nothing from the wide target is left when the two scales are compared.
    values = ValuesForTarget(1024, 1024);
    camera->SetupView(values);
    EXPECT_EQ(values.gProjection.m[0], values.gProjection.m[5]);
}

TEST(CameraNode, CameraMatrixOrbitsTheTarget) {
    // The tilt at shake 1 when time times speed is 0: cos(0) = 1, sin(0) = 0 and the fixed phase
    // remains. In radians ax is (1 + 0.2955) * 0.1, about 0.130; ay is about 0.170 and az about
    // 0.188.
    const float ax = (1.0f + 0.0f + std::sin(0.3f)) * 0.1f;
    const float ay = (0.0f + 1.0f + std::cos(0.8f)) * 0.1f;
    const float az = (0.0f + 1.0f + std::cos(0.5f)) * 0.1f;
    // The default distance is 50 and the camera looks along -z, so the scene is moved 50 away from
    // the eye.
    const Matrix back50 = Translation(Vec3{0, 0, -50});
    // The target is subtracted before the distance: (1, 2, 3) gives (-1, -2, -3 - 50). A shake of
    // 0 or -1 leaves the view untilted, whatever the time and speed are.
    const CameraCase cases[] = {
        {"defaults", [](CameraNode&) {}, back50},
        {"target (1, 2, 3)",
         [](CameraNode& c) {
             c.Target().GetDefault()->SetValue(Vec3{1, 2, 3});
         },
         Translation(Vec3{-1, -2, -53})},
        {"shake 0 whatever its time and speed",
         [](CameraNode& c) {
             // Time and speed are set away from zero so that a tilt would show if the shake did
             // not hold it back.
             c.ShakeTime().GetDefault()->SetValue(3.7f);
             c.ShakeSpeed().GetDefault()->SetValue(2.0f);
         },
         back50},
        {"negative shake",
         [](CameraNode& c) {
             c.Shake().GetDefault()->SetValue(-1.0f);
             c.ShakeTime().GetDefault()->SetValue(3.7f);
             c.ShakeSpeed().GetDefault()->SetValue(2.0f);
         },
         back50},
        {"shake 1 at time 0 still tilts",
         [](CameraNode& c) {
             c.Shake().GetDefault()->SetValue(1.0f);
             // Speed is multiplied by time, so at time 0 even a speed of 4 changes nothing and the
             // angles are the ones worked out above.
             c.ShakeSpeed().GetDefault()->SetValue(4.0f);
         },
         Tilted(ax, ay, az, back50)},
        {"shake 1 at time 0.5 and speed 2",
         [](CameraNode& c) {
             c.Shake().GetDefault()->SetValue(1.0f);
             // 0.5 * 2 = 1, so each factor that multiplies the time stands unchanged in the
             // expected sines and cosines, next to its phase.
             c.ShakeTime().GetDefault()->SetValue(0.5f);
             c.ShakeSpeed().GetDefault()->SetValue(2.0f);
         },
         Tilted((std::cos(2.53f) + std::sin(1.0f) + std::sin(3.91f + 0.3f)) * 0.1f,
                (std::sin(0.87f) + std::cos(2.23f) + std::cos(3.71f + 0.8f)) * 0.1f,
                (std::sin(0.67f) + std::cos(2.43f) + std::cos(3.81f + 0.5f)) * 0.1f, back50)},
        {"orientation z is ignored",
         [](CameraNode& c) {
             c.Orientation().GetDefault()->SetValue(Vec3{0, 0, 1.5f});
         },
         back50},
        // Turned down by a quarter turn about x: the scene's y axis points away from the eye.
        {"orientation x, then y, then the distance",
         [](CameraNode& c) {
             // The z of 2.0 has no counterpart in the expected product. The target (0, 1, 0) is
             // first moved to the origin, where both turns leave it, and then back to (0, 0, -10).
             c.Orientation().GetDefault()->SetValue(Vec3{kPi / 2, kPi / 4, 2.0f});
             c.Distance().GetDefault()->SetValue(10.0f);
             c.Target().GetDefault()->SetValue(Vec3{0, 1, 0});
         },
         Multiply(
             Multiply(Multiply(Translation(Vec3{0, 0, -10}), RotationAxisAngle(kPi / 2, kXAxis)),
                      RotationAxisAngle(kPi / 4, kYAxis)),
             Translation(Vec3{0, -1, 0}))},
    };
    for (const CameraCase& test : cases) {
        SCOPED_TRACE(test.name);
        // A new camera for each case, so that no slot value carries over from the one before.
        auto camera = Create<CameraNode>("Camera");
        test.setUp(*camera);
        GlobalValues values = ValuesForTarget(1920, 1080);
        camera->SetupView(values);
        EXPECT_TRUE(Near(values.gCamera, test.expectedCamera));
    }
}

// The quarter turn about x of the case above, seen on points: the target lands 10 in front of
// the eye, and a point above it lands further away.
TEST(CameraNode, PitchedCameraLooksDownOnTheTarget) {
    auto camera = Create<CameraNode>("Camera");
    camera->Orientation().GetDefault()->SetValue(Vec3{kPi / 2, 0, 0});
    camera->Distance().GetDefault()->SetValue(10.0f);
    GlobalValues values = ValuesForTarget(100, 100);
    camera->SetupView(values);
    const Matrix& m = values.gCamera;
    // The third row times the point, with the translation added: the depth in eye space, negative
    // in front of the eye.
    const auto eyeZ = [&](const Vec3& p) {
        return m.At(2, 0) * p.x + m.At(2, 1) * p.y + m.At(2, 2) * p.z + m.At(2, 3);
    };
    EXPECT_NEAR(eyeZ(Vec3{0, 0, 0}), -10.0f, 1e-5f);
    // The quarter turn about x takes (0, 2, 0) to (0, 0, 2), and the distance then gives 2 - 10 =
    // -8.
    EXPECT_NEAR(eyeZ(Vec3{0, 2, 0}), -8.0f, 1e-5f);  // above the target: nearer the eye
}

// Slots read what is connected to them, evaluated; the next SetupView sees a new value.
TEST(CameraNode, ConnectedNodesFeedTheMatrices) {
    auto camera = Create<CameraNode>("Camera");
    auto madd = Create<MaddNode>("MAdd");
    madd->A().GetDefault()->SetValue(2.0f);
    madd->B().GetDefault()->SetValue(10.0f);
    // From here the distance comes from the node, 2 * 10 + 0 = 20, and no longer from the slot's
    // default of 50.
    ASSERT_TRUE(camera->Distance().Connect(madd));
    GlobalValues values = ValuesForTarget(1920, 1080);
    camera->SetupView(values);
    EXPECT_TRUE(Near(values.gCamera, Translation(Vec3{0, 0, -20})));
    // Makes the node's result 2 * 10 + 5 = 25. The connection stays as it is; only the next
    // SetupView is needed to bring the value into the matrix.
    madd->C().GetDefault()->SetValue(5.0f);
    camera->SetupView(values);
    EXPECT_TRUE(Near(values.gCamera, Translation(Vec3{0, 0, -25})));
    EXPECT_EQ(camera->GetTarget().x, 0.0f);
    camera->Target().GetDefault()->SetValue(Vec3{4, 5, 6});
    // GetTarget reads the slot directly, so the new value shows without another SetupView.
    EXPECT_TRUE(camera->GetTarget() == (Vec3{4, 5, 6}));
}

// A new value or connection on any slot reaches the camera's dependants as OutputChanged.
TEST(CameraNode, ChangesReachDependantsAsOutputChanged) {
    auto camera = Create<CameraNode>("Camera");
    auto scene = ProbeNode::Make("scene");
    ASSERT_TRUE(scene->AddSlot("Camera").Connect(camera));
    // Drops whatever the connection itself sent, so that the counts below start at zero.
    scene->received.clear();

    camera->Shake().GetDefault()->SetValue(0.5f);
    EXPECT_EQ(scene->CountReceived(MessageType::OutputChanged), 1u);
    camera->Shake().GetDefault()->SetValue(0.5f);  // unchanged: no news
    EXPECT_EQ(scene->CountReceived(MessageType::OutputChanged), 1u);

    auto fov = MakeFloat(0.5f);
    // Connecting is a change in itself: it adds one message before the connected node gets a new
    // value.
    ASSERT_TRUE(camera->FieldOfView().Connect(fov));
    EXPECT_EQ(scene->CountReceived(MessageType::OutputChanged), 2u);
    fov->SetValue(0.7f);
    EXPECT_EQ(scene->CountReceived(MessageType::OutputChanged), 3u);
    // The camera does not pass on the message of the node behind its slot; dependants hear only
    // that the camera's output changed.
    EXPECT_EQ(scene->CountReceived(MessageType::ValueChanged), 0u);
}

}  // namespace
