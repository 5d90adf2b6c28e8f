#The files:
File1 = Directshowsource("/home/u/Vidéos/été.mp4")
File2 = Directshowsource("/v/b.mkv")
videoclip = File1 ++ File2

#The effects:
videoclip = TurnLeft (videoclip)
videoclip = TurnRight (videoclip)
videoclip = Turn180 (videoclip)
videoclip = Subtitle (videoclip, "Hello", x=10, font="Arial", text_color=16777215)
videoclip = Subtitle (videoclip, "A b", x=-4, y=20, font="DejaVu Sans", size=24, text_color=255, first_frame=5, last_frame=50)
videoclip = Reverse (videoclip)
videoclip = FlipHorizontal (videoclip)
videoclip = FlipVertical (videoclip)
videoclip = AddBorders (videoclip, 8, 0, 0, 16, color=16711680)
videoclip = Crop (videoclip, , 0, 0, -8)
videoclip = Letterbox (videoclip, 20, 30, x1=4, x2=6, color=65280)
videoclip = Blur (videoclip, 1)
videoclip = Sharpen (videoclip, 0)
videoclip = FadeIn (videoclip, 100, color=0, fps=24.0)
videoclip = FadeOut (videoclip, 50, color=, fps=24.0)
audio = WavSource ("/music/dub.wav")

#Return the results:
return AudioDubEx(videoclip, audio)
