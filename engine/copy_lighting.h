// The light the model's copies are drawn under (--shade), and its switch around each copy: a copy is
// lit, what is drawn after it (the ground, the overlay) is not. Off, it makes no GL call at all. Which
// copies are drawn, and how, is the caller's.
#pragma once

class CopyLighting {
  public:
    CopyLighting() = default;
    explicit CopyLighting(bool on_) : on(on_) {}

    bool On() const { return on; }
    // The light itself, set once with the GL context current.
    void SetUp() const;
    void BeginCopy() const;
    void EndCopy() const;

    // A copy lit for the scope's lifetime, so that no way out of its drawing leaves the lighting on.
    class Copy {
      public:
        explicit Copy(const CopyLighting& lighting_) : lighting(lighting_) { lighting.BeginCopy(); }
        ~Copy() { lighting.EndCopy(); }
        Copy(const Copy&) = delete;
        Copy& operator=(const Copy&) = delete;

      private:
        const CopyLighting& lighting;
    };

  private:
    bool on = false;
};
