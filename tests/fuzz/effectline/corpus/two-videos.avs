#The files:
File1 = Directshowsource("D:\clips\a.avi")
File2 = Directshowsource("D:\clips\b.mpg")
videoclip = File1 ++ File2

#The effects:
videoclip = Crop (videoclip, 8, 0, 0, 0)
audio = WavSource ("D:\music\dub.wav")

#Return the results:
return AudioDub(videoclip, audio)
