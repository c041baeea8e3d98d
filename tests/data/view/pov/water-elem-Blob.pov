/* 
   POV-Ray Scene Description File writen by 
   Zintary 
*/ 
#include "colors.inc" 
#include "textures.inc" 
#include "metals.inc" 
#declare Plastic       = finish { phong 0.4 phong_size 40  } 

#declare  Texture_Ob   = texture { 
                    pigment { color Red } 
                    finish { Plastic }  } 

#declare  Texture_O   = texture { 
                    pigment { color Red transmit 0.5 } 
                    finish { Plastic }  } 

#declare  Radius_O   = 1.74; 

#declare  Texture_Hb   = texture { 
                    pigment { color Gray90  } 
                    finish { Plastic }  } 

#declare  Texture_H   = texture { 
                    pigment { color Gray90  transmit 0.5 } 
                    finish { Plastic }  } 

#declare  Radius_H   = 1.5; 


#declare  Bond_Radius   = 0.08;
#declare  Radius_Scale   = 1;
#declare  Bond_Truncate    =  0 ;
#declare  View_Distance   = 36.2136;

global_settings  { assumed_gamma 2.2  ambient_light rgb < 1, 1, 1 > } 
camera { 
         location < 0.0, 0.0, View_Distance > 
         angle  20.0 
         up       <  0.00, 1.0, 0.0 > 
         right    < -1.33, 0.0, 0.0 > 
         look_at  <  0.00, 0.0, 0.0 > 
        } 
background { color Black }
light_source { < 0.0, 0.0, 100.0 > 
      color red 1.0 green 1.0 blue 1.0 } 
light_source { < 100.0, 100.0,  0.0 > 
      color red 1.5 green 1.5 blue 1.5 } 
light_source { < 0.0, 100.0,  0.0 > 
      color red 1.5 green 1.5 blue 1.5 } 

plane { 
       y, -2.212
       pigment { White }
       normal { average normal_map { [gradient x] } } 
 } 


// create a smooth blobby shape 
#declare StrengthVal = 1.0; // (+ or -) strength of component's radiating density 

union { 

blob { 
threshold 0.35 
// threshold (0.0 < threshold  <= StrengthVal) surface falloff threshold # 
// use 0.01 for CPK 
           sphere { <0.0, 0.0, 0.0 >, Radius_O *Radius_Scale, StrengthVal*Radius_O
           texture { Texture_Ob } 
           scale  < .7782, .7782, .7782 > 
           translate < 0.0068, 0.3978, 0 >  }

           sphere { <0.0, 0.0, 0.0 >, Radius_H *Radius_Scale, StrengthVal*Radius_H
           texture { Texture_Hb } 
           scale  < .7782, .7782, .7782 > 
           translate < -0.7668, -0.1857, 0 >  }

           sphere { <0.0, 0.0, 0.0 >, Radius_H *Radius_Scale, StrengthVal*Radius_H
           texture { Texture_Hb } 
           scale  < .7782, .7782, .7782 > 
           translate < 0.7599, -0.212, 0 >  }

 } 
   object { 
          sphere  { < 0.0, 0.0, 0.0 >, Bond_Radius } 
          texture   { Texture_O }
          scale     <     1.0,    1.0,    1.0 > 
          translate <  0.0068, 0.3978, 0 > 
   }

   object { 
          sphere  { < 0.0, 0.0, 0.0 >, Bond_Radius } 
          texture   { Texture_H }
          scale     <     1.0,    1.0,    1.0 > 
          translate <  -0.7668, -0.1857, 0 > 
   }

   object { 
          sphere  { < 0.0, 0.0, 0.0 >, Bond_Radius } 
          texture   { Texture_H }
          scale     <     1.0,    1.0,    1.0 > 
          translate <  0.7599, -0.212, 0 > 
   }

  rotate    <     0.0000,    0.0000,   0.0000 > 
  rotate    <     0.0000,    0.0000,   0.0000 > 
  rotate    <     0.0000,    0.0000,   0.0000 > 
  translate <    -2.71602,    0.0000,   0.0000 > 
 }
union { 

blob { 
threshold 0.35 
// threshold (0.0 < threshold  <= StrengthVal) surface falloff threshold # 
// use 0.01 for CPK 
           sphere { <0.0, 0.0, 0.0 >, Radius_O *Radius_Scale, StrengthVal*Radius_O
           texture { Texture_Ob } 
           scale  < .7782, .7782, .7782 > 
           translate < 0.0068, 0.3978, 0 >  }

           sphere { <0.0, 0.0, 0.0 >, Radius_H *Radius_Scale, StrengthVal*Radius_H
           texture { Texture_Hb } 
           scale  < .7782, .7782, .7782 > 
           translate < -0.7668, -0.1857, 0 >  }

           sphere { <0.0, 0.0, 0.0 >, Radius_H *Radius_Scale, StrengthVal*Radius_H
           texture { Texture_Hb } 
           scale  < .7782, .7782, .7782 > 
           translate < 0.7599, -0.212, 0 >  }

 } 
   object { 
          sphere  { < 0.0, 0.0, 0.0 >, Bond_Radius } 
          texture   { Texture_O }
          scale     <     1.0,    1.0,    1.0 > 
          translate <  0.0068, 0.3978, 0 > 
   }

   object { 
          sphere  { < 0.0, 0.0, 0.0 >, Bond_Radius } 
          texture   { Texture_H }
          scale     <     1.0,    1.0,    1.0 > 
          translate <  -0.7668, -0.1857, 0 > 
   }

   object { 
          sphere  { < 0.0, 0.0, 0.0 >, Bond_Radius } 
          texture   { Texture_H }
          scale     <     1.0,    1.0,    1.0 > 
          translate <  0.7599, -0.212, 0 > 
   }

  rotate    <     0.0000,    0.0000,   0.0000 > 
  rotate    <     0.0000,    0.0000,   0.0000 > 
  rotate    <     0.0000,    0.0000,   0.0000 > 
  translate <    2.71602,    0.0000,   0.0000 > 
 }
